/** The till's Orders tab: recent sales filtered by chip and search, and today's summary. */
import { toCents } from '../../core/money';
import type { Order } from '../orderRecord';
import { searchKey } from './tillView';

export const SALE_FILTERS = ['all', 'today', 'mpesa', 'card', 'cash', 'unsynced'] as const;
export type SaleFilter = (typeof SALE_FILTERS)[number];

export const SALE_FILTER_LABELS: Readonly<Record<SaleFilter, string>> = {
  all: 'All',
  today: 'Today',
  mpesa: 'M-Pesa',
  card: 'Card',
  cash: 'Cash',
  unsynced: 'Unsynced',
};

export const RECENT_SALES_PAGE = 100;

/** Sales rung up offline carry an "OFF-" number until the backend gives them their own. */
export function isUnsynced(order: Order): boolean {
  return order.order_number.startsWith('OFF-');
}

/** When the sale happened: `time_of_supply`, else `created_at`. */
export function saleTime(order: Order): string {
  return order.time_of_supply ?? order.created_at ?? '';
}

function localDay(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  return `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
}

export function isSameLocalDay(iso: string, now: Date): boolean {
  return localDay(iso) !== '' && localDay(iso) === localDay(now.toISOString());
}

function paymentMethod(order: Order): string {
  return order.payment?.method ?? '';
}

function matchesFilter(order: Order, filter: SaleFilter, now: Date): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'today':
      return isSameLocalDay(saleTime(order), now);
    case 'mpesa':
    case 'card':
    case 'cash':
      return paymentMethod(order) === filter;
    case 'unsynced':
      return isUnsynced(order);
  }
}

function matchesSearch(order: Order, wanted: string): boolean {
  if (wanted === '') return true;
  return [
    order.order_number,
    order.shipping_address?.full_name ?? '',
    order.payment?.mpesa_receipt ?? '',
  ].some((field) => field.toLowerCase().includes(wanted));
}

/** Matching sales, newest first by sale time compared as text. */
export function recentSales(
  orders: readonly Order[],
  filter: SaleFilter,
  search: string,
  now: Date,
): Order[] {
  const wanted = searchKey(search);
  return orders
    .filter((order) => matchesFilter(order, filter, now) && matchesSearch(order, wanted))
    .sort((a, b) => {
      const left = saleTime(a);
      const right = saleTime(b);
      return left < right ? 1 : left > right ? -1 : 0;
    });
}

export interface TodaySummary {
  count: number;
  revenueCents: number;
  averageCents: number;
}

export function todaySummary(orders: readonly Order[], now: Date): TodaySummary {
  let count = 0;
  let revenueCents = 0;
  for (const order of orders) {
    if (!isSameLocalDay(saleTime(order), now)) continue;
    count += 1;
    revenueCents += toCents(order.total);
  }
  return { count, revenueCents, averageCents: count === 0 ? 0 : Math.round(revenueCents / count) };
}
