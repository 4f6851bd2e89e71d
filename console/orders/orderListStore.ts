/**
 * The Orders tab's state: the loaded pages, the criteria of the list, sorting, selection
 * and columns. Nothing is persisted; the screen resets it whenever it is created.
 */
import { create } from 'zustand';
import { orderAPI } from '../core/api';
import { now } from '../core/platform/clock';
import { cachedOrders } from '../core/tables/queries';
import { hydrateAll } from '../core/tables/syncTables';
import {
  defaultColumnChoices,
  moveColumn,
  toggleColumn,
  type ColumnChoice,
  type OrderColumnKey,
} from './orderColumns';
import {
  DEFAULT_CRITERIA,
  canUseCachedOrders,
  criteriaKey,
  orderListQuery,
  type OrderListCriteria,
} from './orderListQuery';
import { parseOrderPage, parseOrders, type Order } from './orderRecord';
import { DEFAULT_SORT, type OrderSort } from './orderSort';

export type BulkAction = 'cancel' | 'archive';
/** How a bulk action ended: nothing chosen, every call succeeded, or some failed. */
export type BulkOutcome = 'no-selection' | 'done' | 'failed';

interface OrderListState {
  readonly orders: readonly Order[];
  readonly total: number;
  readonly page: number;
  readonly criteria: OrderListCriteria;
  readonly sort: OrderSort;
  readonly selected: ReadonlySet<string>;
  readonly columns: readonly ColumnChoice[];
  readonly loading: boolean;
  readonly loadingMore: boolean;
  readonly refreshing: boolean;
  readonly loadError: boolean;
  /** The rows are the cached table's, because the backend could not be reached. */
  readonly fromCache: boolean;
}

const initialState: OrderListState = {
  orders: [],
  total: 0,
  page: 0,
  criteria: DEFAULT_CRITERIA,
  sort: DEFAULT_SORT,
  selected: new Set(),
  columns: defaultColumnChoices(),
  loading: true,
  loadingMore: false,
  refreshing: false,
  loadError: false,
  fromCache: false,
};

export const useOrderListStore = create<OrderListState>()(() => initialState);

const set = useOrderListStore.setState;
const get = useOrderListStore.getState;

// Every first-page load gets a number; an answer to an older one is dropped, and so is a
// later page that was asked for before the list was replaced.
let generation = 0;
let lastFocusKey: string | null = null;

function warnRefused(refused: readonly string[]): void {
  for (const reason of refused) console.warn(`[orders] Skipped an order row: ${reason}`);
}

export interface LoadOptions {
  readonly append?: boolean;
  /** Keeps the rows on screen, without the loading state, until the new ones arrive. */
  readonly silent?: boolean;
}

async function loadFirstPage(silent: boolean): Promise<void> {
  generation += 1;
  const mine = generation;
  const { criteria } = get();
  set(silent ? { loadError: false } : { loading: true, loadError: false });
  try {
    const answer = await orderAPI.list(orderListQuery(criteria, 1, now()));
    if (mine !== generation) return;
    const page = parseOrderPage(answer.data);
    warnRefused(page.refused);
    set({ orders: page.orders, total: page.total, page: 1, fromCache: false });
  } catch (error) {
    if (mine !== generation) return;
    const cached = canUseCachedOrders(criteria) ? await cachedPage(criteria.filter) : [];
    if (mine !== generation) return;
    if (cached.length > 0) {
      set({ orders: cached, total: cached.length, page: 1, fromCache: true });
    } else {
      console.warn('[orders] The order list could not be loaded', error);
      set({ orders: [], total: 0, page: 0, loadError: true, fromCache: false });
    }
  }
  if (mine === generation) set({ loading: false, refreshing: false, loadingMore: false });
}

async function cachedPage(filter: string): Promise<Order[]> {
  try {
    await hydrateAll();
    const batch = parseOrders(cachedOrders(filter));
    warnRefused(batch.refused);
    return batch.orders;
  } catch (error) {
    console.warn('[orders] The cached orders could not be read', error);
    return [];
  }
}

async function loadLaterPage(pageNumber: number): Promise<void> {
  const mine = generation;
  set({ loadingMore: true, loadError: false });
  try {
    const answer = await orderAPI.list(orderListQuery(get().criteria, pageNumber, now()));
    if (mine !== generation) return;
    const page = parseOrderPage(answer.data);
    warnRefused(page.refused);
    const known = new Set(get().orders.map((order) => order._id));
    // A row that moved between pages while the list was read shows once.
    const fresh = page.orders.filter((order) => !known.has(order._id));
    set({ orders: [...get().orders, ...fresh], total: page.total, page: pageNumber });
  } catch {
    // A failed later page is left alone; scrolling again asks again.
  } finally {
    if (mine === generation) set({ loadingMore: false });
  }
}

/** Loads page 1 (replacing the list) or a later page (appended). */
export function loadOrders(pageNumber: number, options: LoadOptions = {}): Promise<void> {
  if (pageNumber <= 1 || options.append !== true) return loadFirstPage(options.silent === true);
  return loadLaterPage(pageNumber);
}

/** Starts the screen afresh: default columns, sort and selection; the given criteria. */
export function resetOrderList(criteria: Partial<OrderListCriteria>): void {
  generation += 1;
  set({ ...initialState, criteria: { ...DEFAULT_CRITERIA, ...criteria }, selected: new Set() });
}

/** The load when the screen gains focus: silent when the criteria are those of the last one. */
export function loadOnFocus(): Promise<void> {
  const key = criteriaKey(get().criteria);
  const silent = key === lastFocusKey && get().orders.length > 0;
  lastFocusKey = key;
  return loadOrders(1, { silent });
}

export function refreshOrders(): Promise<void> {
  set({ refreshing: true });
  return loadOrders(1, { silent: true });
}

/** The next page, when none is loading and more rows exist than are loaded. */
export function loadMoreOrders(): void {
  const state = get();
  if (state.loading || state.loadingMore || state.fromCache) return;
  if (state.orders.length >= state.total) return;
  void loadOrders(state.page + 1, { append: true });
}

export function hasMoreOrders(state: OrderListState): boolean {
  return !state.fromCache && state.orders.length < state.total;
}

/** Changes the criteria; a real change reloads page 1. */
export function setCriteria(change: Partial<OrderListCriteria>): void {
  const current = get().criteria;
  const next = { ...current, ...change };
  if (criteriaKey(next) === criteriaKey(current)) return;
  set({ criteria: next });
  void loadOrders(1);
}

export function setSort(sort: OrderSort): void {
  set({ sort });
}

export function toggleSelected(id: string): void {
  const selected = new Set(get().selected);
  if (selected.has(id)) selected.delete(id);
  else selected.add(id);
  set({ selected });
}

/** Selects every loaded row, or clears the selection when all are selected already. */
export function toggleSelectAll(): void {
  const { orders, selected } = get();
  const all = orders.length > 0 && orders.every((order) => selected.has(order._id));
  set({ selected: all ? new Set() : new Set(orders.map((order) => order._id)) });
}

export function clearSelection(): void {
  set({ selected: new Set() });
}

export function toggleOrderColumn(key: OrderColumnKey): void {
  set({ columns: toggleColumn(get().columns, key) });
}

export function moveOrderColumn(from: number, to: number): void {
  set({ columns: moveColumn(get().columns, from, to) });
}

/**
 * Cancels or archives every selected order at once. On full success the selection is
 * cleared and page 1 reloaded; when any call fails the selection stays as it was.
 */
export async function runBulkAction(action: BulkAction): Promise<BulkOutcome> {
  const ids = [...get().selected];
  if (ids.length === 0) return 'no-selection';
  const call = action === 'cancel' ? orderAPI.cancel : orderAPI.archive;
  const results = await Promise.allSettled(ids.map((id) => call(id)));
  if (results.some((result) => result.status === 'rejected')) return 'failed';
  set({ selected: new Set() });
  void loadOrders(1);
  return 'done';
}
