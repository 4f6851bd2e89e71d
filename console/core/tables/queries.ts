/** Query helpers over the cached tables, for screens that fall back to the cache. */
import { readTable } from './syncTables';
import type { Row } from './rows';

function text(row: Row, field: string): string | null {
  const value = row[field];
  return typeof value === 'string' ? value : null;
}

function timeOf(row: Row): number {
  const stamp = text(row, 'created_at') ?? text(row, 'updated_at');
  if (stamp === null) return 0;
  const time = Date.parse(stamp);
  return Number.isNaN(time) ? 0 : time;
}

/** A new list, newest first by `created_at` (or `updated_at` where it is missing). */
export function sortNewestCreatedFirst(rows: readonly Row[]): Row[] {
  return rows
    .map((row) => ({ row, time: timeOf(row) }))
    .sort((a, b) => b.time - a.time)
    .map(({ row }) => row);
}

/** A new list, newest first by `updated_at` compared as text; rows without it last. */
export function sortNewestUpdatedFirst(rows: Iterable<Row>): Row[] {
  return [...rows].sort((a, b) => {
    const left = text(a, 'updated_at') ?? '';
    const right = text(b, 'updated_at') ?? '';
    if (left === right) return 0;
    return left < right ? 1 : -1;
  });
}

const CLOSED_ORDER_STATUSES = new Set(['cancelled', 'canceled', 'archived']);

function keepsOrder(filter: string, row: Row): boolean {
  switch (filter) {
    case 'unfulfilled':
      return (text(row, 'fulfillment_status') ?? 'unfulfilled') !== 'fulfilled';
    case 'unpaid': {
      const payment = row.payment;
      const status =
        typeof payment === 'object' && payment !== null
          ? (payment as Record<string, unknown>).status
          : undefined;
      return status !== 'paid';
    }
    case 'open':
      return !CLOSED_ORDER_STATUSES.has(text(row, 'status') ?? '');
    default:
      return true;
  }
}

export function cachedOrders(filter: string): Row[] {
  return sortNewestCreatedFirst(readTable('orders').filter((row) => keepsOrder(filter, row)));
}

export function cachedProducts(status: string): Row[] {
  const rows = readTable('products');
  const narrowed =
    status === '' || status === 'all' ? rows : rows.filter((row) => row.status === status);
  return sortNewestCreatedFirst(narrowed);
}

const CUSTOMER_SEARCH_FIELDS = ['first_name', 'last_name', 'name', 'email', 'phone'] as const;

function customerHaystack(row: Row): string {
  return CUSTOMER_SEARCH_FIELDS.map((field) => row[field])
    .filter((value) => value !== undefined && value !== null)
    .map(String)
    .join(' ')
    .toLowerCase();
}

export function cachedCustomers(query: string): Row[] {
  const rows = readTable('customers');
  if (query.trim() === '') return sortNewestCreatedFirst(rows);
  const needle = query.toLowerCase();
  const narrowed = rows.filter((row) => customerHaystack(row).includes(needle));
  return sortNewestCreatedFirst(narrowed);
}
