/** The CSV export of the order list. */
import { customerName, fulfillmentStatus, paymentStatus, unitCount } from './orderDisplay';
import type { Order } from './orderRecord';

export const CSV_MEDIA_TYPE = 'text/csv;charset=utf-8;';

const HEADINGS = [
  'Order',
  'Date',
  'Customer',
  'Total',
  'Payment',
  'Fulfillment',
  'Items',
  'Status',
];

function quoted(field: string): string {
  return `"${field.replace(/"/g, '""')}"`;
}

function isoDate(order: Order): string {
  const time = order.created_at === undefined ? Number.NaN : Date.parse(order.created_at);
  return Number.isNaN(time) ? '' : new Date(time).toISOString();
}

function orderLine(order: Order): string[] {
  return [
    order.order_number,
    isoDate(order),
    customerName(order),
    order.total.toFixed(2),
    paymentStatus(order),
    fulfillmentStatus(order),
    String(unitCount(order)),
    order.status ?? '',
  ];
}

/** Every field quoted (inner quotes doubled), fields joined by commas, lines by a line feed. */
export function ordersCsv(orders: readonly Order[]): string {
  return [HEADINGS, ...orders.map(orderLine)]
    .map((fields) => fields.map(quoted).join(','))
    .join('\n');
}

/** "orders-2026-03-04.csv", dated by today's UTC date. */
export function exportFileName(nowMs: number): string {
  return `orders-${new Date(nowMs).toISOString().slice(0, 10)}.csv`;
}
