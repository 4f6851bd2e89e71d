/** Display values of an order, shared by the list, the cards and the export. */
import type { Tone } from '../ui';
import type { Order } from './orderRecord';

export const NO_VALUE = '—';

function lower(value: string | undefined): string {
  return (value ?? '').toLowerCase();
}

/** "Point of Sale · Main shop" and the like; the location only where the list shows it. */
export function channelLabel(order: Order): string {
  if (order.channel !== undefined && order.channel !== '') return order.channel;
  const platform = lower(order.platform);
  if (platform === 'pos' || platform === 'pos-offline') return 'Point of Sale';
  if (lower(order.source) === 'seller_app') return 'Manual';
  return 'Online Store';
}

export function channelWithLocation(order: Order): string {
  const channel = channelLabel(order);
  const location = order.location_name;
  return location !== undefined && location !== '' ? `${channel} · ${location}` : channel;
}

/** First and last name, else the shipping full name, else "—". */
export function customerName(order: Order): string {
  const first = order.customer?.first_name ?? '';
  const last = order.customer?.last_name ?? '';
  if (first !== '' || last !== '') return [first, last].filter((part) => part !== '').join(' ');
  const shipping = order.shipping_address?.full_name;
  return shipping !== undefined && shipping !== '' ? shipping : NO_VALUE;
}

/** Units ordered: `item_count`, else the number of lines. */
export function unitCount(order: Order): number {
  return order.item_count ?? order.items.length;
}

export function itemsSummary(order: Order): string {
  const title = order.items[0]?.title;
  const units = unitCount(order);
  if (title === undefined || title === '') return units === 1 ? '1 item' : `${units} items`;
  const more = units - 1;
  return more > 0 ? `${title} +${more}` : title;
}

export function unitCountText(order: Order): string {
  const units = unitCount(order);
  return units === 1 ? '1 item' : `${units} items`;
}

export function firstImage(order: Order): string | null {
  const image = order.items[0]?.image;
  if (image === undefined) return null;
  const url = typeof image === 'string' ? image : (image.url ?? '');
  return url === '' ? null : url;
}

export function isCancelled(order: Order): boolean {
  return order.cancelled === true || order.status === 'cancelled';
}

export function paymentStatus(order: Order): string {
  return order.payment?.status ?? 'pending';
}

export function fulfillmentStatus(order: Order): string {
  return order.fulfillment_status ?? 'unfulfilled';
}

export interface BadgeInfo {
  readonly label: string;
  readonly tone: Tone;
}

export function paymentBadge(order: Order): BadgeInfo {
  switch (order.payment?.status) {
    case 'paid':
      return { label: 'Paid', tone: 'success' };
    case 'failed':
      return { label: 'Failed', tone: 'danger' };
    default:
      return { label: 'Pending', tone: 'warning' };
  }
}

export function fulfillmentBadge(order: Order): BadgeInfo {
  switch (order.fulfillment_status) {
    case 'fulfilled':
      return { label: 'Fulfilled', tone: 'success' };
    case 'partial':
      return { label: 'Partial', tone: 'info' };
    default:
      return { label: 'Unfulfilled', tone: 'neutral' };
  }
}

/** The state of the order's KRA tax receipt; null when it has none yet. */
export function etimsBadge(order: Order): BadgeInfo | null {
  switch (order.etims_sync_status) {
    case 'synced':
      return { label: 'eTIMS synced', tone: 'success' };
    case 'pending':
      return { label: 'eTIMS pending', tone: 'warning' };
    case 'failed':
    case 'failed_permanent':
      return { label: 'eTIMS failed', tone: 'danger' };
    case 'skipped':
      return { label: 'eTIMS skipped', tone: 'neutral' };
    default:
      return null;
  }
}

/** The first tag and " +N" for the others, or "—". */
export function tagsSummary(order: Order): string {
  const tags = order.tags ?? [];
  const [first] = tags;
  if (first === undefined) return NO_VALUE;
  return tags.length > 1 ? `${first} +${tags.length - 1}` : first;
}

export function deliveryStatusText(order: Order): string {
  const status = order.delivery_status;
  return status !== undefined && status !== '' ? status : NO_VALUE;
}

export function deliveryMethodText(order: Order): string {
  const method = order.delivery_method;
  return method !== undefined && method !== '' ? method : 'Shipping';
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** Milliseconds of the creation time; NaN when it is missing or unreadable. */
export function createdTime(order: Order): number {
  return order.created_at === undefined ? Number.NaN : Date.parse(order.created_at);
}

const DATE_TIME = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});
const DATE_TIME_THIS_YEAR = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});

/**
 * "Mar 4, 2025, 9:05 AM" (or "Mar 4, 9:05 AM" without the year) in the device's time zone;
 * "—" without a readable date.
 */
export function usDateTime(value: string | undefined, withYear = true): string {
  const time = value === undefined || value === '' ? Number.NaN : Date.parse(value);
  if (Number.isNaN(time)) return NO_VALUE;
  return (withYear ? DATE_TIME : DATE_TIME_THIS_YEAR).format(time);
}

/** "Mar 4 at 9:05 am", in the device's time zone; "—" without a readable date. */
export function orderDateText(order: Order): string {
  const time = createdTime(order);
  if (Number.isNaN(time)) return NO_VALUE;
  const date = new Date(time);
  const hours = date.getHours();
  const hour = hours % 12 === 0 ? 12 : hours % 12;
  const minutes = String(date.getMinutes()).padStart(2, '0');
  const half = hours < 12 ? 'am' : 'pm';
  return `${MONTHS[date.getMonth()] ?? ''} ${date.getDate()} at ${hour}:${minutes} ${half}`;
}
