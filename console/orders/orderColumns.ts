/** The columns of the desktop order table: their keys, headings and default visibility. */
import type { SortField } from './orderSort';

export type OrderColumnKey =
  | 'order'
  | 'date'
  | 'customer'
  | 'channel'
  | 'total'
  | 'payment_status'
  | 'fulfillment_status'
  | 'items'
  | 'delivery_status'
  | 'delivery_method'
  | 'tags'
  | 'destination'
  | 'return_status'
  | 'po_number'
  | 'label_status'
  | 'etims_status';

export interface OrderColumnInfo {
  readonly key: OrderColumnKey;
  readonly heading: string;
  readonly sortField?: SortField;
  readonly shownByDefault: boolean;
}

export const ORDER_COLUMNS: readonly OrderColumnInfo[] = [
  { key: 'order', heading: 'Order', sortField: 'order', shownByDefault: true },
  { key: 'date', heading: 'Date', sortField: 'date', shownByDefault: true },
  { key: 'customer', heading: 'Customer', sortField: 'customer', shownByDefault: true },
  { key: 'channel', heading: 'Channel', shownByDefault: true },
  { key: 'total', heading: 'Total', sortField: 'total', shownByDefault: true },
  { key: 'payment_status', heading: 'Payment status', shownByDefault: true },
  { key: 'fulfillment_status', heading: 'Fulfillment status', shownByDefault: true },
  { key: 'items', heading: 'Items', shownByDefault: true },
  { key: 'delivery_status', heading: 'Delivery status', shownByDefault: true },
  { key: 'delivery_method', heading: 'Delivery method', shownByDefault: true },
  { key: 'tags', heading: 'Tags', shownByDefault: true },
  { key: 'destination', heading: 'Destination', shownByDefault: false },
  { key: 'return_status', heading: 'Return status', shownByDefault: false },
  { key: 'po_number', heading: 'PO number', shownByDefault: false },
  { key: 'label_status', heading: 'Label status', shownByDefault: false },
  { key: 'etims_status', heading: 'eTIMS status', shownByDefault: true },
];

export interface ColumnChoice {
  readonly key: OrderColumnKey;
  readonly shown: boolean;
}

export function defaultColumnChoices(): ColumnChoice[] {
  return ORDER_COLUMNS.map((column) => ({ key: column.key, shown: column.shownByDefault }));
}

export function toggleColumn(
  choices: readonly ColumnChoice[],
  key: OrderColumnKey,
): ColumnChoice[] {
  return choices.map((choice) =>
    choice.key === key ? { ...choice, shown: !choice.shown } : choice,
  );
}

/** Moves the column at `from` to `to` (drag and drop in the columns panel). */
export function moveColumn(
  choices: readonly ColumnChoice[],
  from: number,
  to: number,
): ColumnChoice[] {
  if (from === to || from < 0 || to < 0 || from >= choices.length || to >= choices.length) {
    return [...choices];
  }
  const next = [...choices];
  const [moved] = next.splice(from, 1);
  if (moved !== undefined) next.splice(to, 0, moved);
  return next;
}

export function columnInfo(key: OrderColumnKey): OrderColumnInfo {
  const info = ORDER_COLUMNS.find((column) => column.key === key);
  if (info === undefined) throw new Error(`Unknown order column: ${key}`);
  return info;
}
