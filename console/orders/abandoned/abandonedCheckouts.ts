/**
 * Abandoned checkouts: online-store orders a shopper started and never paid for. The rules
 * of the screen that need no React: reading the backend's page, who the shopper is, which
 * rows show in which order, the figures, the age and time texts, and the CSV export.
 */
import { csvText, datedCsvName, fixedDecimal, type CsvCell } from '../../core/csv/csvText';
import { isRecord } from '../../core/json';
import { formatKES, toCents } from '../../core/money';
import { createdTime, unitCount, usDateTime } from '../orderDisplay';
import { parseOrders, type Order } from '../orderRecord';
import { whatsappChatUrl } from '../whatsappLink';

export interface Checkout extends Order {
  readonly recovery_email_sent?: boolean;
  readonly recovery_email_sent_at?: string;
}

export interface CheckoutPage {
  readonly checkouts: Checkout[];
  /** The count of all abandoned checkouts on the backend. */
  readonly total: number;
  /** Why each refused row was refused. */
  readonly refused: string[];
}

export type RecoveryFilter = 'all' | 'not_sent' | 'sent';
export type CheckoutSortField = 'customer' | 'total' | 'created_at';

export interface CheckoutSort {
  readonly field: CheckoutSortField;
  readonly direction: 'asc' | 'desc';
}

export const DEFAULT_SORT: CheckoutSort = { field: 'created_at', direction: 'desc' };
export const PAGE_SIZE = 20;

export const RECOVERY_FILTERS: readonly { key: RecoveryFilter; label: string }[] = [
  { key: 'all', label: 'All' },
  { key: 'not_sent', label: 'Not sent' },
  { key: 'sent', label: 'Sent' },
];

/** The recovery fields are checked like the rest of the record: a wrong type is dropped. */
function withRecoveryFields(order: Order): Checkout {
  const source = order as unknown as Record<string, unknown>;
  const { recovery_email_sent: sent, recovery_email_sent_at: sentAt, ...rest } = source;
  const checkout: Record<string, unknown> = { ...rest };
  if (typeof sent === 'boolean') checkout.recovery_email_sent = sent;
  if (typeof sentAt === 'string') checkout.recovery_email_sent_at = sentAt;
  return checkout as unknown as Checkout;
}

/** The answer `{ checkouts, total }`; anything else is an error naming what came. */
export function parseCheckoutPage(body: unknown): CheckoutPage {
  if (!isRecord(body) || !Array.isArray(body.checkouts)) {
    const shown = body === undefined ? 'nothing' : JSON.stringify(body);
    throw new Error(
      `The abandoned checkouts answer has no checkouts list: ${shown.length > 60 ? `${shown.slice(0, 57)}...` : shown}`,
    );
  }
  const batch = parseOrders(body.checkouts);
  const total = typeof body.total === 'number' && body.total >= 0 ? Math.trunc(body.total) : NaN;
  return {
    checkouts: batch.orders.map(withRecoveryFields),
    total: Number.isNaN(total) ? body.checkouts.length : total,
    refused: batch.refused,
  };
}

/**
 * A later page appended to the rows loaded so far. A checkout that moved between pages
 * while they were read (a newer one pushed it down) shows once.
 */
export function appendPage(
  loaded: readonly Checkout[],
  page: readonly Checkout[],
): readonly Checkout[] {
  const known = new Set(loaded.map((checkout) => checkout._id));
  const fresh: Checkout[] = [];
  for (const checkout of page) {
    if (known.has(checkout._id)) continue;
    known.add(checkout._id);
    fresh.push(checkout);
  }
  return fresh.length === 0 ? loaded : [...loaded, ...fresh];
}

export interface Contact {
  readonly name: string;
  readonly email: string;
  readonly phone: string;
}

/** Who left the cart, from the shipping address the checkout took. */
export function contactOf(checkout: Checkout): Contact {
  const address = checkout.shipping_address;
  const name = address?.full_name ?? '';
  return {
    name: name.trim() === '' ? 'Unknown' : name,
    email: address?.email ?? '',
    phone: address?.phone ?? '',
  };
}

export function isRecoverySent(checkout: Checkout): boolean {
  return checkout.recovery_email_sent === true;
}

/** The checkout as it is once its recovery e-mail went out at `atIso`. */
export function markedSent(checkout: Checkout, atIso: string): Checkout {
  return { ...checkout, recovery_email_sent: true, recovery_email_sent_at: atIso };
}

export interface CheckoutView {
  readonly filter: RecoveryFilter;
  readonly search: string;
  readonly sort: CheckoutSort;
}

/** Rows without a readable time sort as the oldest. */
function createdMs(checkout: Checkout): number {
  const time = createdTime(checkout);
  return Number.isNaN(time) ? 0 : time;
}

function compare(a: Checkout, b: Checkout, field: CheckoutSortField): number {
  switch (field) {
    case 'customer':
      return contactOf(a).name.toLowerCase().localeCompare(contactOf(b).name.toLowerCase());
    case 'total':
      return a.total - b.total;
    case 'created_at':
      return createdMs(a) - createdMs(b);
  }
}

/** The loaded rows that pass the filter and the search, in the chosen order. */
export function visibleCheckouts(
  checkouts: readonly Checkout[],
  view: CheckoutView,
): readonly Checkout[] {
  const needle = view.search.trim().toLowerCase();
  const kept = checkouts.filter((checkout) => {
    if (view.filter === 'sent' && !isRecoverySent(checkout)) return false;
    if (view.filter === 'not_sent' && isRecoverySent(checkout)) return false;
    if (needle === '') return true;
    const { name, email } = contactOf(checkout);
    return [name, email, checkout.order_number].some((text) => text.toLowerCase().includes(needle));
  });
  const sign = view.sort.direction === 'desc' ? -1 : 1;
  return kept.sort((a, b) => sign * compare(a, b, view.sort.field));
}

/** A pressed heading: its field descending, or the other direction when it is sorted by already. */
export function sortByHeading(current: CheckoutSort, field: CheckoutSortField): CheckoutSort {
  if (current.field !== field) return { field, direction: 'desc' };
  return { field, direction: current.direction === 'desc' ? 'asc' : 'desc' };
}

export interface CheckoutFigures {
  readonly count: number;
  readonly value: string;
  readonly sent: number;
  readonly rate: string;
}

/** The figures over the loaded rows; the value in the first row's currency. */
export function checkoutFigures(checkouts: readonly Checkout[]): CheckoutFigures {
  const sent = checkouts.filter(isRecoverySent).length;
  const cents = checkouts.reduce((sum, checkout) => sum + toCents(checkout.total), 0);
  const currency = checkouts[0]?.currency ?? 'KES';
  const rate = checkouts.length === 0 ? 0 : Math.round((sent / checkouts.length) * 100);
  return {
    count: checkouts.length,
    value: formatKES(cents, { currency }),
    sent,
    rate: `${rate}%`,
  };
}

export function countText(count: number, one: string, many: string): string {
  return `${count} ${count === 1 ? one : many}`;
}

export function itemCountText(checkout: Checkout): string {
  return countText(unitCount(checkout), 'item', 'items');
}

/** The total with two decimals in the row's currency ("Ksh 1,250.00"). */
export function totalText(checkout: Checkout): string {
  return formatKES(toCents(checkout.total), {
    currency: checkout.currency ?? 'KES',
    minimumFractionDigits: 2,
  });
}

/** "Jan 2, 2027, 3:05 PM" in the device's time zone; "—" without a readable time. */
export function createdText(checkout: Checkout): string {
  return usDateTime(checkout.created_at);
}

const MINUTE_MS = 60_000;

/** "<m>m ago", "<h>h ago", "1 day ago", "<d> days ago", each rounded down; "" without a time. */
export function ageText(checkout: Checkout, nowMs: number): string {
  const time = createdTime(checkout);
  if (Number.isNaN(time)) return '';
  const minutes = Math.max(0, Math.floor((nowMs - time) / MINUTE_MS));
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  return days === 1 ? '1 day ago' : `${days} days ago`;
}

/** The ids to e-mail in a bulk send: the selected rows not yet sent, in the order shown. */
export function recoveryTargets(
  shown: readonly Checkout[],
  selected: ReadonlySet<string>,
): readonly string[] {
  return shown
    .filter((checkout) => selected.has(checkout._id) && !isRecoverySent(checkout))
    .map((checkout) => checkout._id);
}

/** The heading check box: every shown row, or none when all of them are selected already. */
export function toggledAll(
  shown: readonly Checkout[],
  selected: ReadonlySet<string>,
): ReadonlySet<string> {
  const all = shown.length > 0 && shown.every((checkout) => selected.has(checkout._id));
  return all ? new Set() : new Set(shown.map((checkout) => checkout._id));
}

/** The click-to-chat link with the recovery message; null without a phone to write to. */
export function recoveryWhatsappUrl(checkout: Checkout): string | null {
  const { name, phone } = contactOf(checkout);
  if (phone.replace(/\D/g, '') === '') return null;
  return whatsappChatUrl(
    phone,
    `Hi ${name}, we noticed you left some items in your cart. Would you like to complete your purchase? We're happy to help!`,
  );
}

export const CHECKOUT_CSV_HEADINGS = [
  'Customer',
  'Email',
  'Items',
  'Total',
  'Currency',
  'Created',
  'Recovery Sent',
] as const;

/** The selected rows in the order shown, or every shown row when none is selected. */
export function exportRows(
  shown: readonly Checkout[],
  selected: ReadonlySet<string>,
): readonly Checkout[] {
  if (selected.size === 0) return shown;
  return shown.filter((checkout) => selected.has(checkout._id));
}

function isoCreated(checkout: Checkout): string {
  const time = createdTime(checkout);
  return Number.isNaN(time) ? '' : new Date(time).toISOString();
}

export function checkoutsCsv(checkouts: readonly Checkout[]): string {
  const rows: CsvCell[][] = [[...CHECKOUT_CSV_HEADINGS]];
  for (const checkout of checkouts) {
    const { name, email } = contactOf(checkout);
    rows.push([
      name,
      email,
      unitCount(checkout),
      fixedDecimal(checkout.total),
      checkout.currency ?? 'KES',
      isoCreated(checkout),
      isRecoverySent(checkout) ? 'Yes' : 'No',
    ]);
  }
  return csvText(rows);
}

/** "abandoned-checkouts-YYYY-MM-DD.csv" with today's UTC date. */
export function checkoutsCsvName(nowMs: number): string {
  return datedCsvName('abandoned-checkouts', new Date(nowMs));
}
