/** Pieces that the full sheet and the receipt sheet print alike. */
import {
  amount,
  firstText,
  imageUrl,
  isVoided,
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
import { label, type DocumentLanguage, type LabelKey } from './labels';
import type { TemplateSettings } from './settings';
import type { DocumentType } from './documentTypes';
import {
  creditApplied,
  orderCharges,
  taxLabel,
  unexplainedAmount,
  type ChargeKey,
  type TaxFigure,
} from '../orderCharges';
import { paymentMethodName, paymentWording } from '../paymentMethods';
import { settlementRows } from '../settlementRows';

export interface TotalsRow {
  label: string;
  value: string;
  /** The grand total, printed larger. */
  total: boolean;
}

const CHARGE_LABEL_KEYS: Record<ChargeKey, LabelKey> = {
  delivery: 'shipping',
  mpesa_fee: 'mpesa_fee',
  card_fee: 'card_fee',
  service_fee: 'transaction_fee',
  tip: 'tip',
};

/**
 * The totals rows in print order, each only when its switch is on and its amount is
 * there and not zero; the total follows the same zero rule. Tax added to the prices
 * comes before the total; tax inside them is shown after it ("VAT 16 % incl."), as part
 * of the total rather than on top of it. When the rows printed between subtotal and
 * total do not make up the total (a switched-off row, an old stored order) the rest
 * prints as "Other charges" or "Adjustment", so the figures on paper always add up.
 * Null when every switch of the totals section is off: the section is left out.
 */
export function totalsRows(
  order: DocumentOrder,
  seller: DocumentSeller,
  settings: TemplateSettings,
  currency: string,
): TotalsRow[] | null {
  const flags = settings.totals;
  const breakdown =
    flags.show_subtotal ||
    flags.show_discount ||
    flags.show_shipping ||
    flags.show_service_fee ||
    flags.show_tax;
  if (!breakdown && !flags.show_payment_method) return null;
  const language = settings.branding.language;
  const figures = orderCharges(order, seller.tax);
  const rows: TotalsRow[] = [];
  const printed: number[] = [];
  const add = (shown: boolean, key: string, value: number | null, sign = 1) => {
    if (!shown || value === null) return;
    rows.push({ label: label(key, language), value: money(sign * value, currency), total: false });
    printed.push(sign * value);
  };
  add(flags.show_subtotal, 'subtotal', figures.subtotal);
  add(flags.show_discount, 'discount', figures.discount, -1);
  // A tip has no switch of its own: it prints wherever the template shows a breakdown.
  const chargeShown: Record<ChargeKey, boolean> = {
    delivery: flags.show_shipping,
    mpesa_fee: flags.show_service_fee,
    card_fee: flags.show_service_fee,
    service_fee: flags.show_service_fee,
    tip: breakdown,
  };
  for (const charge of figures.charges) {
    add(chargeShown[charge.key], CHARGE_LABEL_KEYS[charge.key], charge.amount);
  }
  const { tax, total } = figures;
  const taxRow = (entry: TaxFigure): TotalsRow => ({
    label: taxLabel(entry, label('tax', language), label('tax_included', language)),
    value: money(entry.amount, currency),
    total: false,
  });
  if (flags.show_tax && tax !== null && !tax.included) {
    rows.push(taxRow(tax));
    printed.push(tax.amount);
  }
  // Credit already settles part of the bill: it always prints, or the total would not add up.
  add(true, 'store_credit', creditApplied(order), -1);
  if (total === null) return rows;
  if (flags.show_subtotal && figures.subtotal !== null) {
    const rest = unexplainedAmount(total, printed);
    if (rest !== null) {
      const key = rest > 0 ? 'other_charges' : 'adjustment';
      rows.push({ label: label(key, language), value: money(rest, currency), total: false });
    }
  }
  rows.push({ label: label('total', language), value: money(total, currency), total: true });
  if (flags.show_tax && tax?.included === true) rows.push(taxRow(tax));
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

/**
 * The payment line when the template shows it and the order has a method: its display
 * name, led by "Paid via" only when the order is paid.
 */
export function paymentShown(
  order: DocumentOrder,
  settings: TemplateSettings,
): { label: string; method: string } | null {
  // A voided document is not to be paid: no "Pay via" line may ask for it.
  if (!settings.totals.show_payment_method || isVoided(order)) return null;
  const payment = record(order.payment);
  const method = paymentMethodName(payment?.method);
  if (method === '') return null;
  return { label: label(paymentWording(payment?.status), settings.branding.language), method };
}

/** The mark across a voided document; empty for any other. */
export function voidMarkHtml(order: DocumentOrder, language: DocumentLanguage): string {
  if (!isVoided(order)) return '';
  return `<div class="void-mark">${escapeHtml(label('void_mark', language))}</div>`;
}

/**
 * The payment status badge: the status as it stands, styled as paid, refunded or pending;
 * a voided document's badge says void instead, whatever its payment says.
 */
export function statusBadgeHtml(order: DocumentOrder): string {
  if (isVoided(order)) return '<span class="badge badge-void">void</span>';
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
