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

/** The order number, else the last six characters of its `_id` in capitals. */
export function saleNumber(order: Order): string {
  return order.order_number !== '' ? order.order_number : order._id.slice(-6).toUpperCase();
}

/** The device number a synced sale had at the till, shown beside its own; else null. */
export function formerSaleNumber(order: Order): string | null {
  const former = order.offline_order_number ?? '';
  return former !== '' && former !== order.order_number ? former : null;
}

export const saleCountText = (count: number) => (count === 1 ? '1 sale' : `${count} sales`);

const WEEKDAY_DAY_MONTH = new Intl.DateTimeFormat('en-KE', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
});
const WEEKDAY_DAY_MONTH_YEAR = new Intl.DateTimeFormat('en-KE', {
  weekday: 'long',
  day: 'numeric',
  month: 'long',
  year: 'numeric',
});

/** Whole local calendar days from `date` to `now` (0 today, 1 yesterday). */
function daysBefore(date: Date, now: Date): number {
  const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  // Rounded: a day across a daylight-saving change is not 24 hours long.
  return Math.round((today.getTime() - day.getTime()) / 86_400_000);
}

/** "Today", "Yesterday", or the en-KE weekday, day and month (with the year when not this one). */
export function dayHeading(date: Date, now: Date): string {
  const days = daysBefore(date, now);
  if (days === 0) return 'Today';
  if (days === 1) return 'Yesterday';
  return date.getFullYear() === now.getFullYear()
    ? WEEKDAY_DAY_MONTH.format(date)
    : WEEKDAY_DAY_MONTH_YEAR.format(date);
}

export interface SaleDay {
  key: string;
  heading: string;
  orders: Order[];
}

/**
 * Sales (already newest first) grouped by the local day they happened; a sale without a
 * readable time goes under "Undated" at the end.
 */
export function salesByDay(orders: readonly Order[], now: Date): SaleDay[] {
  const days = new Map<string, SaleDay>();
  for (const order of orders) {
    const date = new Date(saleTime(order));
    const dated = !Number.isNaN(date.getTime());
    const key = dated ? localDay(date.toISOString()) : 'undated';
    let day = days.get(key);
    if (day === undefined) {
      day = { key, heading: dated ? dayHeading(date, now) : 'Undated', orders: [] };
      days.set(key, day);
    }
    day.orders.push(order);
  }
  const list = [...days.values()];
  const undated = list.findIndex((day) => day.key === 'undated');
  if (undated !== -1) list.push(...list.splice(undated, 1));
  return list;
}

/** How many more "Load <n> older" would show: up to one more page. */
export function olderCount(matching: number, shown: number): number {
  return Math.max(0, Math.min(RECENT_SALES_PAGE, matching - shown));
}
