/** What the sale detail at the till shows: its time, pills, lines, totals and receipt link. */
import { toCents } from '../../core/money';
import { receiptRedirectUrl } from '../../core/outbox/offlineOrder';
import type { CompletedSale } from '../../printing/receiptPrint';
import type { Order, OrderLine } from '../orderRecord';
import { dayHeading, isUnsynced, saleTime } from './recentSales';

const CLOCK = new Intl.DateTimeFormat('en-KE', { hour: '2-digit', minute: '2-digit' });
const DATE_AND_TIME = new Intl.DateTimeFormat('en-KE', { dateStyle: 'medium', timeStyle: 'short' });

/** "Today 14:05", "Yesterday 09:12", or the date and time; empty without a readable time. */
export function detailTime(iso: string, now: Date): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const day = dayHeading(date, now);
  if (day === 'Today' || day === 'Yesterday') return `${day} ${CLOCK.format(date)}`;
  return DATE_AND_TIME.format(date);
}

export const saleDetailTime = (order: Order, now: Date) => detailTime(saleTime(order), now);

const METHOD_LABELS: Readonly<Record<string, string>> = {
  mpesa: 'M-Pesa',
  card: 'Card',
  cash: 'Cash',
};

/** "M-Pesa", "Card" or "Cash" (anything else counts as cash), with " · paid" once paid. */
export function methodPill(order: Order): string {
  const label = METHOD_LABELS[order.payment?.method ?? ''] ?? 'Cash';
  return order.payment?.status === 'paid' ? `${label} · paid` : label;
}

/** "Syncing" while the sale waits for its number, else where eTIMS stands. */
export function syncPill(order: Order): { text: string; tone: 'warning' | 'success' | 'neutral' } {
  if (isUnsynced(order)) return { text: 'Syncing', tone: 'warning' };
  return order.etims_sync_status === 'synced'
    ? { text: 'eTIMS synced', tone: 'success' }
    : { text: 'eTIMS pending', tone: 'neutral' };
}

export interface DetailLine {
  key: string;
  title: string;
  variant: string;
  quantity: number;
  priceCents: number;
  subtotalCents: number;
}

export function detailLines(order: Order): DetailLine[] {
  return order.items.map((item: OrderLine, index) => {
    const quantity = item.quantity ?? 1;
    const price = item.price ?? 0;
    return {
      key: item._id ?? String(index),
      title: item.title !== undefined && item.title !== '' ? item.title : 'Item',
      variant: item.variant_name ?? item.variant_title ?? '',
      quantity,
      priceCents: toCents(price),
      subtotalCents: toCents(item.subtotal ?? price * quantity),
    };
  });
}

export interface TotalRow {
  label: string;
  cents: number;
  /** A deduction, shown with a minus. */
  minus?: boolean;
}

function rateText(rate: number | undefined): string {
  if (rate === undefined || rate <= 0) return '';
  return ` · ${Number((rate * 100).toFixed(2))}%`;
}

/** Subtotal, then discount, shipping and fee where the sale has them, then the total. */
export function totalRows(order: Order): TotalRow[] {
  const rows: TotalRow[] = [];
  const subtotal =
    order.subtotal ??
    order.items.reduce(
      (sum, item) => sum + (item.subtotal ?? (item.price ?? 0) * (item.quantity ?? 1)),
      0,
    );
  rows.push({ label: 'Subtotal', cents: toCents(subtotal) });
  if ((order.discount ?? 0) > 0) {
    rows.push({ label: 'Discount', cents: toCents(order.discount ?? 0), minus: true });
  }
  if ((order.shipping_cost ?? 0) > 0) {
    rows.push({ label: 'Shipping', cents: toCents(order.shipping_cost ?? 0) });
  }
  if ((order.service_fee ?? 0) > 0) {
    const method = order.payment?.method;
    const name = method === 'mpesa' ? 'M-Pesa fee' : method === 'card' ? 'Card fee' : 'Fee';
    rows.push({
      label: `${name}${rateText(order.service_fee_rate)}`,
      cents: toCents(order.service_fee ?? 0),
    });
  }
  rows.push({ label: 'Total', cents: toCents(order.total) });
  return rows;
}

/** The receipt link, or why there is none yet. */
export function receiptLink(order: Order): { url: string } | { missing: string } {
  if (order.client_uuid !== undefined && order.client_uuid !== '') {
    return { url: receiptRedirectUrl(order.client_uuid) };
  }
  return {
    missing: isUnsynced(order)
      ? 'Receipt link becomes available once this sale syncs.'
      : 'No receipt link available for this sale.',
  };
}

/**
 * A past sale as the receipt routine takes it. The sale's own row goes along as the
 * server's copy, so the receipt prints from it; these fields only back it up.
 */
export function pastSaleForReceipt(order: Order): CompletedSale {
  return {
    orderId: order._id,
    orderNumber: order.order_number,
    clientUuid: order.client_uuid ?? '',
    total: order.total,
    subtotal: order.subtotal ?? order.total,
    discount: order.discount ?? 0,
    lines: order.items.map((item) => ({
      title: item.title ?? 'Item',
      variant_name: item.variant_name ?? null,
      quantity: item.quantity ?? 1,
      price: item.price ?? 0,
    })),
    tender: order.payment?.method ?? 'cash',
    mpesaReceipt: order.payment?.mpesa_receipt ?? null,
    note: order.notes ?? null,
  };
}
