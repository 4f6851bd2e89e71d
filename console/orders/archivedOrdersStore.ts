/** The archived orders screen's pages and the optimistic unarchive. */
import { create } from 'zustand';
import { orderAPI } from '../core/api';
import { archivedListQuery } from './orderListQuery';
import { parseOrderPage, type Order } from './orderRecord';

interface ArchivedOrdersState {
  readonly orders: readonly Order[];
  readonly total: number;
  readonly page: number;
  readonly loading: boolean;
  readonly loadingMore: boolean;
  readonly refreshing: boolean;
}

const initialState: ArchivedOrdersState = {
  orders: [],
  total: 0,
  page: 0,
  loading: true,
  loadingMore: false,
  refreshing: false,
};

export const useArchivedOrdersStore = create<ArchivedOrdersState>()(() => initialState);

const set = useArchivedOrdersStore.setState;
const get = useArchivedOrdersStore.getState;

let generation = 0;

export function resetArchivedOrders(): void {
  generation += 1;
  set(initialState);
}

/** Page 1 replaces the list, later pages are appended; a failure leaves the list as it was. */
export async function loadArchivedOrders(pageNumber: number): Promise<void> {
  const first = pageNumber <= 1;
  if (first) generation += 1;
  const mine = generation;
  if (!first) set({ loadingMore: true });
  try {
    const answer = await orderAPI.list(archivedListQuery(pageNumber));
    if (mine !== generation) return;
    const page = parseOrderPage(answer.data);
    for (const reason of page.refused) console.warn(`[orders] Skipped an order row: ${reason}`);
    if (first) {
      set({ orders: page.orders, total: page.total, page: 1 });
    } else {
      const known = new Set(get().orders.map((order) => order._id));
      const fresh = page.orders.filter((order) => !known.has(order._id));
      set({ orders: [...get().orders, ...fresh], total: page.total, page: pageNumber });
    }
  } catch (error) {
    console.warn('[orders] The archived orders could not be loaded', error);
  } finally {
    if (mine === generation) set({ loading: false, loadingMore: false, refreshing: false });
  }
}

export function refreshArchivedOrders(): Promise<void> {
  set({ refreshing: true });
  return loadArchivedOrders(1);
}

export function loadMoreArchivedOrders(): void {
  const state = get();
  if (state.loading || state.loadingMore || state.orders.length >= state.total) return;
  void loadArchivedOrders(state.page + 1);
}

/**
 * Takes the order off the list at once, then asks the backend. On failure the previous
 * list comes back and the total rises again; the caller shows the alert.
 */
export async function unarchiveOrder(order: Order): Promise<boolean> {
  const place = get().orders.findIndex((entry) => entry._id === order._id);
  set({
    orders: get().orders.filter((entry) => entry._id !== order._id),
    total: Math.max(0, get().total - 1),
  });
  try {
    await orderAPI.unarchive(order._id);
    return true;
  } catch (error) {
    console.warn(`[orders] Unarchiving ${order.order_number} failed`, error);
    // Back in its place, leaving alone whatever else changed meanwhile.
    const orders = [...get().orders];
    if (!orders.some((entry) => entry._id === order._id)) {
      orders.splice(place < 0 ? 0 : Math.min(place, orders.length), 0, order);
    }
    set({ orders, total: get().total + 1 });
    return false;
  }
}
