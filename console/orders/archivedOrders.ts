/** What the archived orders screen shows for each row, and its local search. */
import type { Tone } from '../ui';
import { unitCount } from './orderDisplay';
import type { Order } from './orderRecord';

/** First and last name, else the trimmed shipping name, else "No customer". */
export function archivedCustomerName(order: Order): string {
  const first = order.customer?.first_name ?? '';
  const last = order.customer?.last_name ?? '';
  if (first !== '' || last !== '') return [first, last].filter((part) => part !== '').join(' ');
  const shipping = (order.shipping_address?.full_name ?? '').trim();
  return shipping !== '' ? shipping : 'No customer';
}

export function customerEmail(order: Order): string {
  const email = order.customer?.email;
  if (email !== undefined && email !== '') return email;
  return order.shipping_address?.email ?? '';
}

/** The first line's title and " +N" for the other units; "<n> item(s)" without a title. */
export function archivedItemsSummary(order: Order): string {
  const title = order.items[0]?.title;
  if (title === undefined || title === '') {
    const count = order.item_count ?? 0;
    return count === 1 ? '1 item' : `${count} items`;
  }
  const more = unitCount(order) - 1;
  return more > 0 ? `${title} +${more}` : title;
}

/** The order numbers, names, e-mail addresses and first titles that contain the text. */
export function searchArchived(orders: readonly Order[], text: string): Order[] {
  const needle = text.trim().toLowerCase();
  if (needle === '') return [...orders];
  return orders.filter((order) =>
    [
      order.order_number,
      archivedCustomerName(order),
      customerEmail(order),
      order.items[0]?.title ?? '',
    ].some((field) => field.toLowerCase().includes(needle)),
  );
}

/** "?" without a word; the first two letters of one word; else first and last initials. */
export function initials(name: string): string {
  const words = name.split(/\s+/).filter((word) => word !== '');
  const [first] = words;
  const last = words[words.length - 1];
  if (first === undefined || last === undefined) return '?';
  if (words.length === 1) return first.slice(0, 2).toUpperCase();
  return `${first.charAt(0)}${last.charAt(0)}`.toUpperCase();
}

export function statusTone(status: string | undefined): Tone {
  switch ((status ?? '').toLowerCase()) {
    case 'delivered':
    case 'completed':
    case 'fulfilled':
      return 'success';
    case 'cancelled':
    case 'canceled':
    case 'refunded':
      return 'danger';
    case 'pending':
    case 'draft':
      return 'neutral';
    default:
      return 'info';
  }
}

const TIME = new Intl.DateTimeFormat('en-KE', { hour: 'numeric', minute: '2-digit' });
const DAY = new Intl.DateTimeFormat('en-KE', { month: 'short', day: 'numeric' });
const DAY_AND_YEAR = new Intl.DateTimeFormat('en-KE', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
});

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

/** "Today 9:05", "Yesterday", "4 Mar", "4 Mar 2025"; "—" without a readable date. */
export function relativeDate(iso: string | undefined, nowMs: number): string {
  const time = iso === undefined ? Number.NaN : Date.parse(iso);
  if (Number.isNaN(time)) return '—';
  const date = new Date(time);
  const today = new Date(nowMs);
  if (sameDay(date, today)) return `Today ${TIME.format(date)}`;
  const yesterday = new Date(nowMs);
  yesterday.setDate(yesterday.getDate() - 1);
  if (sameDay(date, yesterday)) return 'Yesterday';
  return (date.getFullYear() === today.getFullYear() ? DAY : DAY_AND_YEAR).format(date);
}

/** When the order was archived: `archived_at`, else `updated_at`, else `created_at`. */
export function archivedAt(order: Order): string | undefined {
  return order.archived_at ?? order.updated_at ?? order.created_at;
}
