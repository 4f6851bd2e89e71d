/** Client-side sorting of the loaded orders; the backend query is never re-sorted. */
import { createdTime, customerName } from './orderDisplay';
import type { Order } from './orderRecord';

export type SortField = 'date' | 'order' | 'total' | 'customer';
export type SortDirection = 'asc' | 'desc';

export interface OrderSort {
  readonly field: SortField;
  readonly direction: SortDirection;
}

export const DEFAULT_SORT: OrderSort = { field: 'date', direction: 'desc' };

/** The order the "Sort by" button steps through. */
const SORT_CYCLE: readonly SortField[] = ['date', 'order', 'total', 'customer'];

export const SORT_FIELD_LABELS: Readonly<Record<SortField, string>> = {
  date: 'Date',
  order: 'Order',
  total: 'Total',
  customer: 'Customer',
};

const collator = new Intl.Collator(undefined, { numeric: false });

function timeOrZero(order: Order): number {
  const time = createdTime(order);
  return Number.isNaN(time) ? 0 : time;
}

function compare(field: SortField, a: Order, b: Order): number {
  switch (field) {
    case 'date':
      return timeOrZero(a) - timeOrZero(b);
    case 'total':
      return a.total - b.total;
    case 'order':
      return collator.compare(a.order_number, b.order_number);
    case 'customer':
      return collator.compare(customerName(a), customerName(b));
  }
}

/** A new list in the chosen order; equal rows keep their loaded order. */
export function sortOrders(orders: readonly Order[], sort: OrderSort): Order[] {
  const sign = sort.direction === 'desc' ? -1 : 1;
  return [...orders].sort((a, b) => sign * compare(sort.field, a, b));
}

/** Pressing a column heading: that field descending, or the other way when it is the field already. */
export function sortByHeading(current: OrderSort, field: SortField): OrderSort {
  if (current.field === field) return reverseSort(current);
  return { field, direction: 'desc' };
}

export function nextSortField(current: OrderSort): OrderSort {
  const index = SORT_CYCLE.indexOf(current.field);
  return { ...current, field: SORT_CYCLE[(index + 1) % SORT_CYCLE.length] ?? 'date' };
}

export function reverseSort(current: OrderSort): OrderSort {
  return { ...current, direction: current.direction === 'desc' ? 'asc' : 'desc' };
}
