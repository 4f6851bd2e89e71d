/** The CSV export of the order list. */
import {
  CSV_MEDIA_TYPE,
  csvText,
  datedCsvName,
  fixedDecimal,
  type CsvCell,
} from '../core/csv/csvText';
import { customerName, fulfillmentStatus, paymentStatus, unitCount } from './orderDisplay';
import type { Order } from './orderRecord';

export { CSV_MEDIA_TYPE };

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

function isoDate(order: Order): string {
  const time = order.created_at === undefined ? Number.NaN : Date.parse(order.created_at);
  return Number.isNaN(time) ? '' : new Date(time).toISOString();
}

function orderLine(order: Order): CsvCell[] {
  return [
    order.order_number,
    isoDate(order),
    customerName(order),
    fixedDecimal(order.total),
    paymentStatus(order),
    fulfillmentStatus(order),
    unitCount(order),
    order.status ?? '',
  ];
}

/** The headings and one line per order, through the console's CSV writer. */
export function ordersCsv(orders: readonly Order[]): string {
  return csvText([HEADINGS, ...orders.map(orderLine)]);
}

/** "orders-2026-03-04.csv", dated by today's UTC date. */
export function exportFileName(nowMs: number): string {
  return datedCsvName('orders', new Date(nowMs));
}
