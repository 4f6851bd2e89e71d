/**
 * Loading every order for the order printer: the first page at once, then the rest four
 * pages at a time, each group appended as it arrives.
 */
import { isRecord } from '../../core/json';
import { listedOrder, type ListedOrder } from './orderList';

/** Orders asked for per page. */
export const ORDER_PAGE_LIMIT = 50;
/** Pages asked for at the same time after the first. */
export const PARALLEL_PAGES = 4;

export interface OrderPage {
  orders: ListedOrder[];
  totalPages: number;
}

/**
 * An order list answer: a bare list of orders, or an object holding them under `orders`
 * or `items` with `total_pages`. A bare list (or a missing count) is one page.
 */
export function parseOrderPage(answer: unknown): OrderPage {
  const list: unknown = Array.isArray(answer)
    ? answer
    : isRecord(answer)
      ? (answer.orders ?? answer.items)
      : undefined;
  const orders = Array.isArray(list) ? list.map(listedOrder).filter((order) => order !== null) : [];
  const pages = isRecord(answer) ? answer.total_pages : undefined;
  const totalPages =
    typeof pages === 'number' && Number.isFinite(pages) ? Math.max(1, Math.floor(pages)) : 1;
  return { orders, totalPages };
}

export interface OrderLoading {
  /** Asks the backend for one page (1-based) of `ORDER_PAGE_LIMIT` orders. */
  fetchPage: (page: number) => Promise<unknown>;
  /** Receives each arriving group of orders, in page order, without orders already seen. */
  append: (orders: ListedOrder[]) => void;
  /** True once the screen is gone: no more pages are asked for or appended. */
  stopped: () => boolean;
  warn?: (message: string, error: unknown) => void;
}

/**
 * Loads page 1, then pages 2 to `total_pages` in groups of four. A failed page is logged
 * ("Failed to load orders") and left out; the list keeps what arrived. An order seen on
 * an earlier page is not appended again: new sales shift the pages while they load.
 */
export async function loadAllOrders({
  fetchPage,
  append,
  stopped,
  warn = (message, error) => {
    console.warn(`[printing] ${message}`, error);
  },
}: OrderLoading): Promise<void> {
  const seen = new Set<string>();
  const fresh = (orders: readonly ListedOrder[]) =>
    orders.filter((order) => {
      if (seen.has(order._id)) return false;
      seen.add(order._id);
      return true;
    });

  let first: OrderPage;
  try {
    first = parseOrderPage(await fetchPage(1));
  } catch (error) {
    warn('Failed to load orders', error);
    return;
  }
  if (stopped()) return;
  append(fresh(first.orders));

  for (let start = 2; start <= first.totalPages && !stopped(); start += PARALLEL_PAGES) {
    const pages: number[] = [];
    for (let page = start; page < start + PARALLEL_PAGES && page <= first.totalPages; page += 1) {
      pages.push(page);
    }
    const answers = await Promise.allSettled(pages.map((page) => fetchPage(page)));
    if (stopped()) return;
    const group: ListedOrder[] = [];
    for (const answer of answers) {
      if (answer.status === 'fulfilled') group.push(...parseOrderPage(answer.value).orders);
      else warn('Failed to load orders', answer.reason);
    }
    append(fresh(group));
  }
}
