/** Pieces that the full sheet and the receipt sheet print alike. */
import {
  amount,
  firstText,
  imageUrl,
  record,
  records,
  sellerEmail,
  trimmed,
  type DocumentItem,
  type DocumentOrder,
  type DocumentSeller,
} from './documentData';
import { money } from './format';
import { escapeHtml } from './html';
import { label, type DocumentLanguage } from './labels';
import type { TemplateSettings } from './settings';
import type { DocumentType } from './documentTypes';
import { settlementRows } from '../settlementRows';

export interface TotalsRow {
  label: string;
  value: string;
  /** The grand total, printed larger. */
  total: boolean;
}

/**
 * The totals rows in print order, each only when its switch is on and its amount is
 * there and not zero; the total follows the same zero rule. Null when every switch of
 * the totals section is off, so the section is left out altogether.
 */
export function totalsRows(
  order: DocumentOrder,
  settings: TemplateSettings,
  currency: string,
): TotalsRow[] | null {
  const flags = settings.totals;
  const anyOn =
    flags.show_subtotal ||
    flags.show_discount ||
    flags.show_shipping ||
    flags.show_service_fee ||
    flags.show_tax ||
    flags.show_payment_method;
  if (!anyOn) return null;
  const language = settings.branding.language;
  const rows: TotalsRow[] = [];
  const add = (shown: boolean, key: string, value: unknown, negative = false) => {
    const figure = amount(value);
    if (!shown || figure === null || figure === 0) return;
    // A discount reads as money taken off, whichever sign the order stored it with.
    const printed = negative ? -Math.abs(figure) : figure;
    rows.push({ label: label(key, language), value: money(printed, currency), total: false });
  };
  add(flags.show_subtotal, 'subtotal', order.subtotal);
  add(flags.show_discount, 'discount', order.discount, true);
  add(flags.show_shipping, 'shipping', order.shipping_cost);
  add(flags.show_service_fee, 'transaction_fee', order.service_fee);
  add(flags.show_tax, 'tax', order.tax);
  const total = amount(order.total);
  if (total !== null && total !== 0) {
    rows.push({ label: label('total', language), value: money(total, currency), total: true });
  }
  return rows;
}

/**
 * A receipt's rows under its totals: cash handed over and change for a till's cash sale
 * and who served, as the thermal receipt prints them; and the seller's KRA PIN when the
 * template hides every store line (and with them the PIN), since a receipt must always
 * name the seller's PIN. Other document types print none of these.
 */
export function settlementTotalsRows(
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  currency: string,
): TotalsRow[] {
  if (type !== 'receipt') return [];
  const rows = settlementRows(order).map((row) => ({
    label: row.label,
    value: row.kind === 'money' ? money(row.amount, currency) : row.text,
    total: false,
  }));
  const { header } = settings;
  const pin = trimmed(seller.tax_id);
  const storeLinesShown =
    header.show_store_name || header.show_store_address || header.show_store_contact;
  if (pin !== '' && !storeLinesShown) rows.push({ label: 'KRA PIN', value: pin, total: false });
  return rows;
}

/** The payment method when the template shows it and the order has one. */
export function paymentMethodShown(order: DocumentOrder, settings: TemplateSettings): string {
  return settings.totals.show_payment_method ? trimmed(record(order.payment)?.method) : '';
}

/** The payment status badge: the status as it stands, styled as paid, refunded or pending. */
export function statusBadgeHtml(order: DocumentOrder): string {
  const status = trimmed(record(order.payment)?.status) || 'pending';
  const lower = status.toLowerCase();
  const style = lower === 'paid' ? 'paid' : lower.includes('refund') ? 'refunded' : 'pending';
  return `<span class="badge badge-${style}">${escapeHtml(status)}</span>`;
}

export interface ItemView {
  title: string;
  variant: string;
  image: string;
  sku: string;
  quantity: number;
  unitPrice: string;
  lineAmount: string;
}

function quantityOf(item: DocumentItem): number {
  return amount(item.quantity) ?? 1;
}

/** The order's items with the values a table prints: absent price 0, absent quantity 1. */
export function itemViews(order: DocumentOrder, currency: string): ItemView[] {
  return records(order.items).map((item) => {
    const quantity = quantityOf(item);
    const price = amount(item.price) ?? 0;
    return {
      title: trimmed(item.title) || 'Item',
      variant: firstText(item.variant_title, item.variant_name),
      image: imageUrl(item.image),
      sku: trimmed(item.sku),
      quantity,
      unitPrice: money(price, currency),
      lineAmount: money(price * quantity, currency),
    };
  });
}

/** The customer's e-mail and phone by the template's switches. */
export function contactLines(order: DocumentOrder, settings: TemplateSettings): string[] {
  const customer = record(order.customer);
  return [
    settings.customer.show_email ? trimmed(customer?.email) : '',
    settings.customer.show_phone ? trimmed(customer?.phone) : '',
  ].filter((line) => line !== '');
}

/** The thank-you message when it is switched on and says something. */
export function thankYouShown(settings: TemplateSettings): string {
  return settings.footer.show_thank_you ? trimmed(settings.footer.thank_you_message) : '';
}

/**
 * The help line ("Questions? ", "Need help? ") with the seller's e-mail and, when there
 * is one, phone; empty when it is switched off or the seller has no e-mail.
 */
export function helpLine(settings: TemplateSettings, seller: DocumentSeller, lead: string): string {
  const email = sellerEmail(seller);
  if (!settings.footer.show_help_line || email === '') return '';
  const phone = trimmed(seller.phone);
  return `${lead}${email}${phone === '' ? '' : ` · ${phone}`}`;
}

/** A line of the document's labelled values: "Valid until: 15 Mar 2026". */
export function labelled(key: string, value: string, language: DocumentLanguage): string {
  return `${label(key, language)}: ${value}`;
}

/** Escaped lines joined by line breaks inside one element. */
export function linesHtml(lines: readonly string[], className: string): string {
  return lines.map((line) => `<div class="${className}">${escapeHtml(line)}</div>`).join('');
}
