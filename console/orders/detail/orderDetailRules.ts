/**
 * What the order screen derives from one order record: its badges, who the buyer is and
 * how to reach them, the address lines, the payment rows, the actions a seller may take,
 * and the parsing of the seller's own entries (tags, a shipping quote).
 */
import { formatKES, toCents } from '../../core/money';
import type { Tone } from '../../ui';
import { isCancelled, NO_VALUE, usDateTime } from '../orderDisplay';
import type { Order, OrderAddress } from '../orderRecord';
import { whatsappChatUrl } from '../whatsappLink';

export const NO_DATE = NO_VALUE;

export interface DetailBadge {
  readonly label: string;
  readonly tone: Tone;
}

/** Shillings as "Ksh 1,250.00", whatever currency the order names: the shop sells in KES. */
export function formatShillings(amount: number | undefined): string {
  return formatKES(toCents(amount ?? 0), { minimumFractionDigits: 2 });
}

/** "Mar 4, 2025, 9:05 AM" for the header, "Placed" and "Updated". */
export function longDate(value: string | undefined): string {
  return usDateTime(value);
}

/** "Mar 4, 9:05 AM" for timeline entries. */
export function shortDate(value: string | undefined): string {
  return usDateTime(value, false);
}

export function paymentBadge(order: Order): DetailBadge {
  switch (order.payment?.status) {
    case 'paid':
      return { label: 'Paid', tone: 'success' };
    case 'failed':
      return { label: 'Failed', tone: 'danger' };
    case 'refunded':
      return { label: 'Refunded', tone: 'neutral' };
    default:
      return { label: 'Payment pending', tone: 'warning' };
  }
}

export function fulfillmentBadge(order: Order): DetailBadge {
  switch (order.fulfillment_status) {
    case 'fulfilled':
      return { label: 'Fulfilled', tone: 'success' };
    case 'partial':
      return { label: 'Partially fulfilled', tone: 'info' };
    default:
      return { label: 'Unfulfilled', tone: 'neutral' };
  }
}

export function etimsBadge(order: Order): DetailBadge | null {
  switch (order.etims_sync_status) {
    case 'synced':
      return { label: 'eTIMS Synced', tone: 'success' };
    case 'pending':
      return { label: 'eTIMS Pending', tone: 'warning' };
    case 'failed':
    case 'failed_permanent':
      return { label: 'eTIMS Failed', tone: 'danger' };
    case 'skipped':
      return { label: 'eTIMS Skipped', tone: 'neutral' };
    default:
      return null;
  }
}

export function isOpenForFulfilment(order: Order): boolean {
  return !isCancelled(order) && order.fulfillment_status !== 'fulfilled';
}

function filled(value: string | undefined): string {
  return (value ?? '').trim();
}

function joinedName(first: string | undefined, last: string | undefined): string {
  return [filled(first), filled(last)].filter((part) => part !== '').join(' ');
}

function addressName(address: OrderAddress | undefined): string {
  if (address === undefined) return '';
  const full = filled(address.full_name);
  return full !== '' ? full : joinedName(address.first_name, address.last_name);
}

/** The customer's name, else the shipping then the billing address's, else "Guest". */
export function customerName(order: Order): string {
  const candidates = [
    joinedName(order.customer?.first_name, order.customer?.last_name),
    addressName(order.shipping_address),
    addressName(order.billing_address),
  ];
  return candidates.find((name) => name !== '') ?? 'Guest';
}

export function avatarLetter(order: Order): string {
  const first = filled(order.customer?.first_name);
  const source = first !== '' ? first : customerName(order);
  return (source.charAt(0) || 'G').toUpperCase();
}

export function contactEmail(order: Order): string {
  const own = filled(order.customer?.email);
  return own !== '' ? own : filled(order.shipping_address?.email);
}

export function contactPhone(order: Order): string {
  const own = filled(order.customer?.phone);
  return own !== '' ? own : filled(order.shipping_address?.phone);
}

function lineQuantity(quantity: number | undefined): number {
  return quantity ?? 1;
}

export function lineTotal(line: { price?: number; quantity?: number }): number {
  return (line.price ?? 0) * lineQuantity(line.quantity);
}

/** The stored subtotal, else price times quantity over the lines (summed in cents). */
export function subtotalOf(order: Order): number {
  if (order.subtotal !== undefined) return order.subtotal;
  return order.items.reduce((cents, line) => cents + toCents(lineTotal(line)), 0) / 100;
}

export function quantityCount(order: Order): number {
  return order.items.reduce((sum, line) => sum + lineQuantity(line.quantity), 0);
}

/** "1 item" / "3 items", from `item_count` else the number of lines. */
export function itemsTitle(order: Order): string {
  const count = order.item_count ?? order.items.length;
  return count === 1 ? '1 item' : `${count} items`;
}

/** Street, second line, "city, state, postal code", country; empty parts left out. */
export function addressLines(address: OrderAddress | undefined): string[] {
  if (address === undefined) return [];
  const first = (...values: (string | undefined)[]) =>
    values.map(filled).find((value) => value !== '') ?? '';
  const place = [
    filled(address.city),
    first(address.state, address.province),
    first(address.postal_code, address.zip),
  ]
    .filter((part) => part !== '')
    .join(', ');
  return [
    first(address.address_line_1, address.address1),
    first(address.address_line_2, address.address2),
    place,
    filled(address.country),
  ].filter((line) => line !== '');
}

/** No billing lines at all, or the same lines as shipping. */
export function billingSameAsShipping(order: Order): boolean {
  const billing = addressLines(order.billing_address);
  return (
    billing.length === 0 || billing.join('\n') === addressLines(order.shipping_address).join('\n')
  );
}

export interface PaymentRow {
  readonly label: string;
  readonly detail?: string;
  readonly amount: string;
}

function positive(amount: number | undefined): amount is number {
  return amount !== undefined && amount > 0;
}

/** The payment card's rows, Subtotal first and Total last; other rows only above zero. */
export function paymentRows(order: Order): PaymentRow[] {
  const count = quantityCount(order);
  const rows: PaymentRow[] = [
    {
      label: 'Subtotal',
      detail: count === 1 ? '1 item' : `${count} items`,
      amount: formatShillings(subtotalOf(order)),
    },
  ];
  if (positive(order.discount)) {
    rows.push({ label: 'Discount', amount: `-${formatShillings(order.discount)}` });
  }
  if (positive(order.shipping_cost)) {
    const method = filled(order.delivery_method);
    rows.push({
      label: 'Shipping',
      detail: method !== '' ? method : 'Standard',
      amount: formatShillings(order.shipping_cost),
    });
  }
  if (positive(order.tax)) {
    rows.push({
      label: 'Tax',
      ...(order.tax_rate !== undefined ? { detail: `${order.tax_rate}%` } : {}),
      amount: formatShillings(order.tax),
    });
  }
  if (positive(order.service_fee)) {
    rows.push({
      label: 'Transaction fee',
      ...(order.service_fee_rate !== undefined
        ? { detail: `${(order.service_fee_rate * 100).toFixed(1)}%` }
        : {}),
      amount: formatShillings(order.service_fee),
    });
  }
  if (positive(order.tip)) rows.push({ label: 'Tip', amount: formatShillings(order.tip) });
  rows.push({ label: 'Total', amount: formatShillings(order.total) });
  return rows;
}

export function paymentMethod(order: Order): string {
  const method = filled(order.payment?.method);
  if (method !== '') return method;
  const gateway = filled(order.payment?.gateway);
  return gateway !== '' ? gateway : '--';
}

export interface OfferedActions {
  readonly sendPayLink: boolean;
  readonly fulfil: boolean;
  readonly markPaid: boolean;
  readonly archive: boolean;
  readonly unarchive: boolean;
  readonly cancel: boolean;
  readonly invoice: boolean;
  readonly retryEtims: boolean;
}

const RETRYABLE_ETIMS = new Set(['skipped', 'failed', 'failed_permanent']);

/**
 * What the screen offers for the order. The backend has the last word; this only keeps
 * off the screen what cannot apply (a cancelled order is neither paid nor fulfilled).
 */
export function offeredActions(order: Order): OfferedActions {
  const cancelled = isCancelled(order);
  const paymentState = order.payment?.status;
  return {
    sendPayLink: filled(order.pay_url) !== '',
    fulfil: isOpenForFulfilment(order),
    markPaid: paymentState !== 'paid' && !cancelled,
    archive: order.archived !== true,
    unarchive: order.archived === true,
    cancel: !cancelled,
    invoice:
      filled(order.invoice_id) === '' &&
      paymentState !== 'paid' &&
      paymentState !== 'cancelled' &&
      !cancelled &&
      order.status !== 'refunded',
    retryEtims: RETRYABLE_ETIMS.has(order.etims_sync_status ?? ''),
  };
}

/** Whether the pay link card shows: a quote is awaited, or a link exists. */
export function showsPayLinkCard(order: Order): boolean {
  return order.status === 'awaiting_shipping_quote' || filled(order.pay_url) !== '';
}

/** The tag editor's text as tags: split at commas, trimmed, empty parts dropped. */
export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

export function tagText(order: Order): string {
  return (order.tags ?? []).join(', ');
}

export type QuoteParse = { ok: true; amount: number } | { ok: false };

/** A shipping cost typed in shillings: a decimal number, zero or more. */
export function parseShippingQuote(text: string): QuoteParse {
  const trimmed = text.trim();
  if (trimmed === '') return { ok: false };
  const amount = Number(trimmed);
  return Number.isFinite(amount) && amount >= 0 ? { ok: true, amount } : { ok: false };
}

/** The pay link message, sent to the shipping phone (digits only, 0… read as 254…). */
export function payLinkWhatsappUrl(order: Order): string {
  const address = order.shipping_address;
  const fullFirst = filled(address?.full_name).split(/\s+/)[0] ?? '';
  const firstName = filled(address?.first_name) !== '' ? filled(address?.first_name) : fullFirst;
  const message =
    `Hi ${firstName.trim()}, your order ${order.order_number} is ready for payment. ` +
    `Total: ${formatShillings(order.total)}. Pay securely here: ${order.pay_url ?? ''}`;
  return whatsappChatUrl(address?.phone, message);
}

export interface DeliveryPin {
  readonly latitude: number;
  readonly longitude: number;
}

export function deliveryPin(order: Order): DeliveryPin | null {
  const { latitude, longitude } = order.shipping_address ?? {};
  return latitude !== undefined && longitude !== undefined ? { latitude, longitude } : null;
}

/** A route from wherever the seller is to the pin. */
export function navigateUrl(pin: DeliveryPin): string {
  return `https://www.google.com/maps/dir/?api=1&destination=${pin.latitude},${pin.longitude}`;
}

/** A link that shows the pin, for a rider to open. */
export function riderLink(pin: DeliveryPin): string {
  return `https://www.google.com/maps/search/?api=1&query=${pin.latitude},${pin.longitude}`;
}

export type EtimsDetail =
  { kind: 'synced' } | { kind: 'message'; text: string; retry: boolean; hint?: string };

export function etimsDetail(order: Order): EtimsDetail {
  const error = filled(order.etims_last_error);
  switch (order.etims_sync_status) {
    case 'synced':
      return { kind: 'synced' };
    case 'pending':
      return {
        kind: 'message',
        text: 'Your receipt is being processed by KRA. This usually takes a few seconds.',
        retry: false,
      };
    case 'skipped':
      return {
        kind: 'message',
        text:
          error !== ''
            ? `eTIMS submission was skipped: ${error}`
            : 'eTIMS submission was skipped for this order.',
        retry: true,
      };
    case 'failed':
    case 'failed_permanent':
      return {
        kind: 'message',
        text: error !== '' ? error : 'KRA could not process this receipt.',
        hint:
          order.etims_sync_status === 'failed'
            ? 'We will retry automatically. You can also retry now.'
            : 'Automatic retries have stopped. Fix the issue, then retry.',
        retry: true,
      };
    default:
      return {
        kind: 'message',
        text: 'eTIMS status will appear here once available.',
        retry: false,
      };
  }
}

/** "Invoice this order" opens the invoice editor with the order and its buyer filled in. */
export function invoiceEditorPath(order: Order): string {
  const query = new URLSearchParams({
    prefill_order: order._id,
    prefill_buyer: order.user_id ?? '',
  });
  return `/tools/invoices/new?${query.toString()}`;
}
