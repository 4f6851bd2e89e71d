/** The drafts screen's pages, reloaded on every focus, and the optimistic delete. */
import { create } from 'zustand';
import { orderAPI, responseStatus } from '../../core/api';
import { parseOrderPage, type Order } from '../orderRecord';
import { appendPage, draftsQuery } from './draftList';

interface DraftsState {
  readonly drafts: readonly Order[];
  /** The backend's count of drafts, less those being deleted. */
  readonly total: number;
  readonly page: number;
  /** Nothing has been shown yet. */
  readonly loading: boolean;
  readonly loadingMore: boolean;
  readonly refreshing: boolean;
  /** The first page failed with nothing on screen: the screen offers a retry. */
  readonly loadError: boolean;
}

const initialState: DraftsState = {
  drafts: [],
  total: 0,
  page: 0,
  loading: true,
  loadingMore: false,
  refreshing: false,
  loadError: false,
};

export const useDraftsStore = create<DraftsState>()(() => initialState);

const set = useDraftsStore.setState;
const get = useDraftsStore.getState;

// Each first-page load gets a number; answers to an older one, and later pages asked for
// before the list was replaced, are dropped.
let generation = 0;

// Drafts whose delete is still on its way: a page that arrives meanwhile must not show
// them again, nor count them.
const deleting = new Set<string>();

function withoutDeleting(drafts: readonly Order[]): Order[] {
  return drafts.filter((draft) => !deleting.has(draft._id));
}

/** Starts the screen afresh, so no earlier visit's rows (or another account's) show. */
export function resetDrafts(): void {
  generation += 1;
  set(initialState);
}

/**
 * Page 1 replaces the list, so a draft the backend no longer lists (completed or deleted
 * elsewhere) leaves it; later pages are appended. A failure leaves the list as it was.
 */
export async function loadDrafts(pageNumber: number): Promise<void> {
  const first = pageNumber <= 1;
  if (first) generation += 1;
  const mine = generation;
  // A retry after a failed first load shows the spinner again, not "No draft orders".
  const { loading, loadError } = get();
  set(first ? { loadError: false, loading: loading || loadError } : { loadingMore: true });
  try {
    const answer = await orderAPI.list(draftsQuery(pageNumber));
    if (mine !== generation) return;
    const page = parseOrderPage(answer.data);
    for (const reason of page.refused) console.warn(`[orders] Skipped a draft row: ${reason}`);
    const fresh = withoutDeleting(page.orders);
    const total = Math.max(0, page.total - (page.orders.length - fresh.length));
    if (first) {
      set({ drafts: fresh, total, page: 1 });
    } else {
      set({ drafts: appendPage(get().drafts, fresh), total, page: pageNumber });
    }
  } catch (error) {
    if (mine !== generation) return;
    console.warn(`[orders] Page ${pageNumber} of the drafts could not be loaded`, error);
    if (first && get().drafts.length === 0) set({ loadError: true });
  } finally {
    if (mine === generation) {
      set(
        first ? { loading: false, refreshing: false, loadingMore: false } : { loadingMore: false },
      );
    }
  }
}

export function refreshDrafts(): Promise<void> {
  set({ refreshing: true });
  return loadDrafts(1);
}

/** The next page, when none is loading and the backend holds more than is shown. */
export function loadMoreDrafts(): void {
  const state = get();
  if (state.loading || state.loadingMore || state.loadError) return;
  if (state.page < 1 || state.drafts.length >= state.total) return;
  void loadDrafts(state.page + 1);
}

/**
 * Takes the draft off the list at once, then asks the backend to delete it. A draft the
 * backend no longer has (404) is gone either way. On any other failure it comes back in
 * its place and the total rises again; the caller shows the alert.
 */
export async function deleteDraft(draft: Order): Promise<boolean> {
  const place = get().drafts.findIndex((entry) => entry._id === draft._id);
  deleting.add(draft._id);
  set({
    drafts: get().drafts.filter((entry) => entry._id !== draft._id),
    total: Math.max(0, get().total - 1),
  });
  try {
    await orderAPI.deleteDraft(draft._id);
    return true;
  } catch (error) {
    if (responseStatus(error) === 404) return true;
    console.warn(`[orders] Deleting draft ${draft.order_number} failed`, error);
    const drafts = [...get().drafts];
    if (!drafts.some((entry) => entry._id === draft._id)) {
      drafts.splice(place < 0 ? 0 : Math.min(place, drafts.length), 0, draft);
    }
    set({ drafts, total: get().total + 1, loadError: false });
    return false;
  } finally {
    deleting.delete(draft._id);
  }
}
