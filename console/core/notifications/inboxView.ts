/**
 * What the inbox screen shows of the loaded notifications: its figures, the filter and
 * search, the day groups and the marks on each row. Plain functions of the items and the
 * time, so the screen only renders.
 */
import type { InboxNotification } from './inboxNotification';

export const PAYMENT_TYPES: readonly string[] = ['payout', 'payout_sent', 'card_settled', 'c2b'];

const WEEK_MS = 604_800_000;

export type InboxFilter = 'all' | 'unread' | 'orders' | 'payments' | 'products';

export const INBOX_FILTERS: readonly { value: InboxFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'unread', label: 'Unread' },
  { value: 'orders', label: 'Orders' },
  { value: 'payments', label: 'Payments' },
  { value: 'products', label: 'Products' },
];

function createdMs(item: InboxNotification): number | null {
  if (item.created_at === null) return null;
  const at = Date.parse(item.created_at);
  return Number.isNaN(at) ? null : at;
}

/** Local midnight of the day that holds `nowMs`. */
export function startOfLocalDay(nowMs: number): number {
  const day = new Date(nowMs);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

/** Local midnight of the day before; a plain 24 hours back would be wrong across DST. */
function startOfLocalYesterday(nowMs: number): number {
  const day = new Date(startOfLocalDay(nowMs));
  day.setDate(day.getDate() - 1);
  return day.getTime();
}

export interface InboxFigures {
  total: number;
  unread: number;
  today: number;
  thisWeek: number;
}

/**
 * The four figures over the loaded items. `weekFromMs` is the moment the screen first
 * computed them: "This week" is the 7 days before it, and stays put while the screen is open.
 */
export function inboxFigures(
  items: readonly InboxNotification[],
  nowMs: number,
  weekFromMs: number,
): InboxFigures {
  const midnight = startOfLocalDay(nowMs);
  let unread = 0;
  let today = 0;
  let thisWeek = 0;
  for (const item of items) {
    if (!item.is_read) unread += 1;
    const at = createdMs(item);
    if (at === null) continue;
    if (at >= midnight) today += 1;
    if (at >= weekFromMs - WEEK_MS) thisWeek += 1;
  }
  return { total: items.length, unread, today, thisWeek };
}

export function matchesFilter(item: InboxNotification, filter: InboxFilter): boolean {
  switch (filter) {
    case 'all':
      return true;
    case 'unread':
      return !item.is_read;
    case 'orders':
      return item.type === 'order_update' || item.order_id !== undefined;
    case 'payments':
      return PAYMENT_TYPES.includes(item.type);
    case 'products':
      return item.type === 'product' || item.product_id !== undefined;
  }
}

/** Items that pass the filter and whose title or body holds the trimmed query (any case). */
export function filterInbox(
  items: readonly InboxNotification[],
  filter: InboxFilter,
  query: string,
): InboxNotification[] {
  const needle = query.trim().toLowerCase();
  return items.filter(
    (item) =>
      matchesFilter(item, filter) &&
      (needle === '' ||
        item.title.toLowerCase().includes(needle) ||
        item.body.toLowerCase().includes(needle)),
  );
}

export type InboxGroupKey = 'today' | 'yesterday' | 'earlier';

export interface InboxGroup {
  key: InboxGroupKey;
  title: string;
  items: InboxNotification[];
}

const GROUP_TITLES: Record<InboxGroupKey, string> = {
  today: 'Today',
  yesterday: 'Yesterday',
  earlier: 'Earlier',
};

/** Today, Yesterday and Earlier by local day, keeping the backend's order; empty groups go. */
export function groupByDay(items: readonly InboxNotification[], nowMs: number): InboxGroup[] {
  const midnight = startOfLocalDay(nowMs);
  const yesterday = startOfLocalYesterday(nowMs);
  const groups: Record<InboxGroupKey, InboxNotification[]> = {
    today: [],
    yesterday: [],
    earlier: [],
  };
  for (const item of items) {
    const at = createdMs(item);
    const key: InboxGroupKey =
      at !== null && at >= midnight
        ? 'today'
        : at !== null && at >= yesterday
          ? 'yesterday'
          : 'earlier';
    groups[key].push(item);
  }
  return (['today', 'yesterday', 'earlier'] as const)
    .filter((key) => groups[key].length > 0)
    .map((key) => ({ key, title: GROUP_TITLES[key], items: groups[key] }));
}

export type EmptyInbox = 'none' | 'caught-up' | 'no-results';

/**
 * Which empty state shows when the filtered list is empty, or null when it is not. A
 * search that finds nothing is "no results" even under the Unread filter: unread ones
 * may exist, just not matching.
 */
export function emptyInboxState(
  loadedCount: number,
  shownCount: number,
  filter: InboxFilter,
  query: string,
): EmptyInbox | null {
  if (shownCount > 0) return null;
  if (loadedCount === 0) return 'none';
  return filter === 'unread' && query.trim() === '' ? 'caught-up' : 'no-results';
}

const WHATSAPP_LABELS: Record<string, string> = {
  queued: 'Queued',
  sent: 'Sent ✓',
  delivered: 'Delivered ✓✓',
  read: 'Read ✓✓',
  failed: 'Failed',
};

export interface WhatsAppMark {
  status: string;
  label: string;
  tooltip: string;
}

/** The WhatsApp delivery mark of a row, or null when no message was sent for it. */
export function whatsappMark(item: InboxNotification): WhatsAppMark | null {
  if (!item.is_whatsapp || item.whatsapp === undefined) return null;
  const { status, failure_reason: reason } = item.whatsapp;
  const label = WHATSAPP_LABELS[status];
  if (label === undefined) return null;
  const failure = status === 'failed' && reason !== undefined && reason !== '' ? `: ${reason}` : '';
  return { status, label, tooltip: `WhatsApp delivery ${label}${failure}` };
}

export type PriorityChip = 'Urgent' | 'Priority';

export function priorityChip(item: InboxNotification): PriorityChip | null {
  if (item.priority === 'urgent') return 'Urgent';
  if (item.priority === 'high') return 'Priority';
  return null;
}

export type NotificationKind = 'order' | 'payment' | 'product' | 'other';

/** Which icon a row gets. */
export function notificationKind(item: InboxNotification): NotificationKind {
  if (item.type === 'order_update') return 'order';
  if (PAYMENT_TYPES.includes(item.type)) return 'payment';
  if (item.type === 'product') return 'product';
  return 'other';
}
