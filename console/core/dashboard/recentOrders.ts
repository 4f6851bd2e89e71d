/** How a recent order is shown on the home screen. */
import type { Tone } from '../../ui';
import { isRecord, type JsonObject } from '../json';

const KES = new Intl.NumberFormat('en-KE', {
  style: 'currency',
  currency: 'KES',
  minimumFractionDigits: 0,
});

const ORDER_DATE = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});

/** An amount in shillings, in the "en-KE" currency format. */
export function formatShillings(amount: number): string {
  return KES.format(Number.isFinite(amount) ? amount : 0);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function items(order: JsonObject): JsonObject[] {
  return Array.isArray(order.items) ? order.items.filter(isRecord) : [];
}

export function orderNumber(order: JsonObject): string {
  return text(order.order_number);
}

/** The first item's title, with " +2 more" for further items; the order number without one. */
export function orderTitle(order: JsonObject): string {
  const lines = items(order);
  const title = text(lines[0]?.title);
  if (title === '') return orderNumber(order);
  return lines.length > 1 ? `${title} +${lines.length - 1} more` : title;
}

/** The first item's picture: a URL text, or an object carrying `url`. */
export function orderImage(order: JsonObject): string | null {
  const image = items(order)[0]?.image;
  const url = isRecord(image) ? text(image.url) : text(image);
  return url === '' ? null : url;
}

export function orderDate(order: JsonObject): string {
  const at = typeof order.created_at === 'string' ? Date.parse(order.created_at) : NaN;
  return Number.isNaN(at) ? '' : ORDER_DATE.format(at);
}

export function orderTotal(order: JsonObject): number {
  const total = typeof order.total === 'number' ? order.total : Number(order.total);
  return Number.isFinite(total) ? total : 0;
}

/** "processing" → "Processing". */
export function statusLabel(order: JsonObject): string {
  const status = text(order.status);
  return status.charAt(0).toUpperCase() + status.slice(1);
}

export function statusTone(order: JsonObject): Tone {
  switch (text(order.status).toLowerCase()) {
    case 'delivered':
      return 'success';
    case 'pending':
      return 'warning';
    case 'cancelled':
      return 'danger';
    case 'processing':
    case 'shipped':
      return 'info';
    default:
      return 'neutral';
  }
}
