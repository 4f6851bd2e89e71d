/**
 * The abandoned checkouts screen's state: the pages loaded from the backend (nothing is
 * cached), how they are filtered, searched and sorted, the selection and the recovery
 * e-mails on their way. The screen resets it whenever it is created.
 */
import { create } from 'zustand';
import { orderAPI } from '../../core/api';
import { nowIso } from '../../core/platform/clock';
import {
  DEFAULT_SORT,
  PAGE_SIZE,
  appendPage,
  markedSent,
  parseCheckoutPage,
  recoveryTargets,
  sortByHeading,
  toggledAll,
  type Checkout,
  type CheckoutSort,
  type CheckoutSortField,
  type RecoveryFilter,
} from './abandonedCheckouts';

interface AbandonedCheckoutsState {
  readonly checkouts: readonly Checkout[];
  readonly total: number;
  readonly page: number;
  readonly filter: RecoveryFilter;
  readonly search: string;
  readonly sort: CheckoutSort;
  readonly selected: ReadonlySet<string>;
  /** Checkouts whose recovery e-mail is on its way. */
  readonly sending: ReadonlySet<string>;
  readonly bulkSending: boolean;
  readonly loading: boolean;
  readonly refreshing: boolean;
  readonly loadingMore: boolean;
}

const initialState: AbandonedCheckoutsState = {
  checkouts: [],
  total: 0,
  page: 0,
  filter: 'all',
  search: '',
  sort: DEFAULT_SORT,
  selected: new Set(),
  sending: new Set(),
  bulkSending: false,
  loading: true,
  refreshing: false,
  loadingMore: false,
};

export const useAbandonedCheckoutsStore = create<AbandonedCheckoutsState>()(() => initialState);

const set = useAbandonedCheckoutsStore.setState;
const get = useAbandonedCheckoutsStore.getState;

// Each first-page load gets a number: the answer to an older one is dropped, and so is a
// later page asked for before the list was replaced.
let generation = 0;

function warnRefused(refused: readonly string[]): void {
  for (const reason of refused) console.warn(`[abandoned] Skipped a checkout row: ${reason}`);
}

async function fetchPage(page: number) {
  const answer = await orderAPI.abandonedCheckouts({ page, limit: PAGE_SIZE });
  const parsed = parseCheckoutPage(answer.data);
  warnRefused(parsed.refused);
  return parsed;
}

/** Starts the screen afresh, loading state included. */
export function resetAbandonedCheckouts(): void {
  generation += 1;
  set({ ...initialState, selected: new Set(), sending: new Set() });
}

/** Loads page 1 in place of the rows shown; a failure leaves them as they were. */
export async function loadCheckouts(): Promise<void> {
  generation += 1;
  const mine = generation;
  try {
    const page = await fetchPage(1);
    if (mine !== generation) return;
    set({ checkouts: page.checkouts, total: page.total, page: 1 });
  } catch (error) {
    if (mine === generation) console.warn('[abandoned] The checkouts could not be loaded', error);
  } finally {
    if (mine === generation) set({ loading: false, refreshing: false, loadingMore: false });
  }
}

export function refreshCheckouts(): Promise<void> {
  set({ refreshing: true });
  return loadCheckouts();
}

export function hasMoreCheckouts(state: AbandonedCheckoutsState): boolean {
  return state.page > 0 && state.checkouts.length < state.total;
}

/** The next page, when none is loading and fewer rows than the total are loaded. */
export async function loadMoreCheckouts(): Promise<void> {
  const state = get();
  if (state.loading || state.refreshing || state.loadingMore || !hasMoreCheckouts(state)) return;
  const mine = generation;
  const next = state.page + 1;
  set({ loadingMore: true });
  try {
    const page = await fetchPage(next);
    if (mine !== generation) return;
    set({ checkouts: appendPage(get().checkouts, page.checkouts), total: page.total, page: next });
  } catch (error) {
    // Scrolling again asks again.
    if (mine === generation) console.warn('[abandoned] A later page could not be loaded', error);
  } finally {
    if (mine === generation) set({ loadingMore: false });
  }
}

function withMember(ids: ReadonlySet<string>, id: string, member: boolean): ReadonlySet<string> {
  const next = new Set(ids);
  if (member) next.add(id);
  else next.delete(id);
  return next;
}

/**
 * E-mails the shopper of one checkout through the backend. On success the row is marked
 * sent; a failure leaves it "Not sent" without a message, so the seller can try again.
 * Resolves with whether the e-mail went out.
 */
export async function sendRecovery(id: string): Promise<boolean> {
  if (get().sending.has(id)) return false;
  set({ sending: withMember(get().sending, id, true) });
  try {
    await orderAPI.sendRecovery(id);
    const at = nowIso();
    set({
      checkouts: get().checkouts.map((checkout) =>
        checkout._id === id ? markedSent(checkout, at) : checkout,
      ),
    });
    return true;
  } catch (error) {
    console.warn(`[abandoned] The recovery e-mail for ${id} was not sent`, error);
    return false;
  } finally {
    set({ sending: withMember(get().sending, id, false) });
  }
}

/**
 * The bulk "Send recovery": each selected checkout not yet sent, one after another (each
 * is an e-mail the backend sends), then the selection is cleared.
 */
export async function sendRecoveryToSelected(): Promise<void> {
  const state = get();
  if (state.bulkSending) return;
  const ids = recoveryTargets(state.checkouts, state.selected);
  set({ bulkSending: true });
  try {
    for (const id of ids) await sendRecovery(id);
  } finally {
    set({ bulkSending: false, selected: new Set() });
  }
}

export function setRecoveryFilter(filter: RecoveryFilter): void {
  set({ filter });
}

export function setCheckoutSearch(search: string): void {
  set({ search });
}

export function sortCheckoutsBy(field: CheckoutSortField): void {
  set({ sort: sortByHeading(get().sort, field) });
}

export function toggleCheckoutSelected(id: string): void {
  const { selected } = get();
  set({ selected: withMember(selected, id, !selected.has(id)) });
}

/** The heading check box over the rows shown. */
export function toggleAllShown(shown: readonly Checkout[]): void {
  set({ selected: toggledAll(shown, get().selected) });
}

export function clearCheckoutSelection(): void {
  set({ selected: new Set() });
}
