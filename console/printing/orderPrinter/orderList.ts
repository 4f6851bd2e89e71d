/**
 * The order printer's list of orders: what a row shows, search and filter, pages of ten,
 * and the selection of at most 50 orders for one print job.
 */
import { isRecord } from '../../core/json';
import {
  personName,
  record,
  trimmed,
  type DocumentAddress,
  type DocumentOrder,
} from '../templates/documentData';

/** At most this many orders go into one print job. */
export const MAX_SELECTED_ORDERS = 50;
/** Orders shown per page of the list. */
export const ORDERS_PER_PAGE = 10;

/** An order as the list holds it: a document order with its id and fulfilment state. */
export interface ListedOrder extends DocumentOrder {
  _id: string;
  fulfillment_status?: string | null;
}

export type FulfilmentFilter = 'all' | 'unfulfilled' | 'fulfilled';

export const FULFILMENT_FILTERS: readonly { key: FulfilmentFilter; label: string }[] = [
  { key: 'all', label: 'All' },
  { key: 'unfulfilled', label: 'Unfulfilled' },
  { key: 'fulfilled', label: 'Fulfilled' },
];

/**
 * What an empty filtered list says: the search found nothing, or, with no search, that no
 * order is in the chosen group ("No unfulfilled orders"), not that a search failed.
 */
export function noMatchingOrdersText(filter: FulfilmentFilter, search: string): string {
  if (search.trim() !== '') return 'No orders match your search';
  const label = FULFILMENT_FILTERS.find((entry) => entry.key === filter)?.label ?? '';
  return filter === 'all' ? 'No orders yet' : `No ${label.toLowerCase()} orders`;
}

/** The order when it is a record with an id, else null (a list may carry anything). */
export function listedOrder(value: unknown): ListedOrder | null {
  if (!isRecord(value) || typeof value._id !== 'string' || value._id === '') return null;
  return value as unknown as ListedOrder;
}

/** The order number, or the last six characters of the id when it has none. */
export function orderReference(order: ListedOrder): string {
  const number = trimmed(order.order_number);
  return number !== '' ? number : order._id.slice(-6);
}

function addressName(address: DocumentAddress | null): string {
  if (address === null) return '';
  return trimmed(address.full_name) || personName(address);
}

/** The customer's name, else the shipping address's, else "Guest". */
export function customerName(order: DocumentOrder): string {
  return (
    personName(record(order.customer)) || addressName(record(order.shipping_address)) || 'Guest'
  );
}

const rowDateFormat = new Intl.DateTimeFormat('en-KE', { day: '2-digit', month: 'short' });

/** "05 Dec"; empty for a missing or unreadable date. */
export function rowDate(value: unknown): string {
  if (typeof value !== 'string' || value.trim() === '') return '';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : rowDateFormat.format(date);
}

/** "Fulfilled", "Unfulfilled", or null when the order carries no fulfilment status. */
export function fulfilmentPill(order: ListedOrder): 'Fulfilled' | 'Unfulfilled' | null {
  const status = trimmed(order.fulfillment_status);
  if (status === '') return null;
  return status === 'fulfilled' ? 'Fulfilled' : 'Unfulfilled';
}

function passesFilter(order: ListedOrder, filter: FulfilmentFilter): boolean {
  const fulfilled = order.fulfillment_status === 'fulfilled';
  switch (filter) {
    case 'all':
      return true;
    case 'unfulfilled':
      return !fulfilled;
    case 'fulfilled':
      return fulfilled;
  }
}

/**
 * The orders that pass the filter and whose order number, a space and customer name
 * hold the trimmed search text, both in lower case.
 */
export function filterOrders(
  orders: readonly ListedOrder[],
  filter: FulfilmentFilter,
  search: string,
): ListedOrder[] {
  const needle = search.trim().toLowerCase();
  return orders.filter((order) => {
    if (!passesFilter(order, filter)) return false;
    if (needle === '') return true;
    const haystack = `${trimmed(order.order_number)} ${customerName(order)}`.toLowerCase();
    return haystack.includes(needle);
  });
}

/** How many pages of ten the list has; an empty list still has its one page. */
export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / ORDERS_PER_PAGE));
}

/** The orders of a page (1-based), with the page kept inside the list. */
export function pageOfOrders<T>(orders: readonly T[], page: number): { page: number; rows: T[] } {
  const shown = Math.min(Math.max(1, Math.floor(page)), pageCount(orders.length));
  const start = (shown - 1) * ORDERS_PER_PAGE;
  return { page: shown, rows: orders.slice(start, start + ORDERS_PER_PAGE) };
}

/**
 * The selection after ticking or unticking one order. Ticking adds it at the end unless
 * the selection is full (then nothing changes); the first selected order is the preview.
 */
export function toggleSelected(
  selected: readonly string[],
  id: string,
  ticked: boolean,
): readonly string[] {
  if (!ticked) return selected.includes(id) ? selected.filter((entry) => entry !== id) : selected;
  if (selected.includes(id) || selected.length >= MAX_SELECTED_ORDERS) return selected;
  return [...selected, id];
}

/**
 * What "Select all visible" does for the rows on screen (the page shown, not every page
 * of the list, so that a press can always be undone where it was made): "select" adds the
 * rows not yet selected while the selection has room; once it cannot add any, "deselect"
 * removes the shown rows that are selected; "none" when neither would change anything
 * (no rows, or a full selection that holds none of them).
 */
export type VisibleAction = 'select' | 'deselect' | 'none';

export function visibleAction(
  selected: readonly string[],
  visible: readonly ListedOrder[],
): VisibleAction {
  const chosen = new Set(selected);
  const unselected = visible.filter((order) => !chosen.has(order._id)).length;
  if (unselected > 0 && selected.length < MAX_SELECTED_ORDERS) return 'select';
  if (unselected < visible.length) return 'deselect';
  return 'none';
}

/** The selection after pressing "Select all visible" or "Deselect all visible". */
export function toggleAllVisible(
  selected: readonly string[],
  visible: readonly ListedOrder[],
): readonly string[] {
  const action = visibleAction(selected, visible);
  if (action === 'none') return selected;
  if (action === 'deselect') {
    const shown = new Set(visible.map((order) => order._id));
    return selected.filter((id) => !shown.has(id));
  }
  const next = [...selected];
  const chosen = new Set(selected);
  for (const order of visible) {
    if (next.length >= MAX_SELECTED_ORDERS) break;
    if (!chosen.has(order._id)) {
      next.push(order._id);
      chosen.add(order._id);
    }
  }
  return next;
}

/** "12 of 90 selected": the selection against every order in the list. */
export function selectionCount(selected: number, total: number): string {
  return `${selected} of ${total} selected`;
}

/** "Print 3 packing slips", "Print 1 invoice"; the prompt while nothing is selected. */
export function printButtonLabel(count: number, typeName: string): string {
  if (count === 0) return 'Select orders to print';
  return `Print ${count} ${typeName.toLowerCase()}${count === 1 ? '' : 's'}`;
}

/** "Invoice — 3 orders": the custom template's name, else the type's name, and the count. */
export function printJobTitle(
  templateName: string | null,
  typeName: string,
  count: number,
): string {
  const name = templateName !== null && templateName.trim() !== '' ? templateName : typeName;
  return `${name} — ${count} order${count === 1 ? '' : 's'}`;
}
