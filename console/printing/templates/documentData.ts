/**
 * The order and seller records as the documents read them. The backend, the sync tables
 * and sales built at the till all fill them differently, and stored JSON can hold
 * anything, so every field is optional and read through the checks below.
 */
import type { TaxSetting } from '../orderCharges';

type Maybe<T> = T | null | undefined;

export interface DocumentAddress {
  full_name?: Maybe<string>;
  first_name?: Maybe<string>;
  last_name?: Maybe<string>;
  address_line_1?: Maybe<string>;
  address1?: Maybe<string>;
  address_line_2?: Maybe<string>;
  address2?: Maybe<string>;
  city?: Maybe<string>;
  state?: Maybe<string>;
  province?: Maybe<string>;
  postal_code?: Maybe<string>;
  zip?: Maybe<string>;
  country?: Maybe<string>;
  phone?: Maybe<string>;
  tax_id?: Maybe<string>;
}

export interface DocumentItem {
  title?: Maybe<string>;
  sku?: Maybe<string>;
  quantity?: Maybe<number>;
  price?: Maybe<number>;
  variant_title?: Maybe<string>;
  variant_name?: Maybe<string>;
  /** A picture address, or an uploaded file record with its address. */
  image?: Maybe<string | { url?: Maybe<string> }>;
  /** The line's share of the order's tax. */
  tax?: Maybe<number>;
}

export interface DocumentCustomer {
  first_name?: Maybe<string>;
  last_name?: Maybe<string>;
  email?: Maybe<string>;
  phone?: Maybe<string>;
}

export interface DocumentOrder {
  _id?: Maybe<string>;
  order_number?: Maybe<string | number>;
  /** The document's own state; "void" (a voided invoice) prints the sheet as void. */
  status?: Maybe<string>;
  currency?: Maybe<string>;
  created_at?: Maybe<string>;
  notes?: Maybe<string>;
  items?: Maybe<readonly DocumentItem[]>;
  customer?: Maybe<DocumentCustomer>;
  shipping_address?: Maybe<DocumentAddress>;
  billing_address?: Maybe<DocumentAddress>;
  payment?: Maybe<{ status?: Maybe<string>; method?: Maybe<string> }>;
  subtotal?: Maybe<number>;
  discount?: Maybe<number>;
  shipping_cost?: Maybe<number>;
  service_fee?: Maybe<number>;
  tip?: Maybe<number>;
  tax?: Maybe<number>;
  /** The tax's percentage when the order was placed. */
  tax_rate?: Maybe<number>;
  total?: Maybe<number>;
  /** The document's own payment terms ("Due 14 Apr 2026"), printed instead of the template's. */
  payment_terms?: Maybe<string>;
  /** Store credit taken off after the tax: the total is what is left to pay. */
  credit_applied?: Maybe<number>;
  client_uuid?: Maybe<string>;
  etims_cu_number?: Maybe<string>;
  etims_invoice_number?: Maybe<string>;
  etims_qr_url?: Maybe<string>;
  etims_synced_at?: Maybe<string>;
  /** How a till sale was settled; only receipts the till builds carry these. */
  cash_tendered?: Maybe<number>;
  change_due?: Maybe<number>;
  cashier_name?: Maybe<string>;
}

export interface DocumentLocation {
  address?: Maybe<string>;
  city?: Maybe<string>;
  country?: Maybe<string>;
}

export interface DocumentSeller {
  store_name?: Maybe<string>;
  currency?: Maybe<string>;
  business_email?: Maybe<string>;
  email?: Maybe<string>;
  phone?: Maybe<string>;
  tax_id?: Maybe<string>;
  logo?: Maybe<{ url?: Maybe<string> }>;
  banner?: Maybe<{ url?: Maybe<string> }>;
  locations?: Maybe<readonly DocumentLocation[]>;
  /** The profile's tax setting: the tax's name, rate and whether prices include it. */
  tax?: Maybe<TaxSetting>;
}

/** A value printed as text: texts as they are, finite numbers in digits, anything else empty. */
export function text(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** The text with surrounding white space removed; empty for anything that is not text. */
export function trimmed(value: unknown): string {
  return text(value).trim();
}

/** A finite amount, or null when the field is absent or not a number. */
export function amount(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** A plain object (not null, not a list), or null. */
export function record<T extends object>(value: Maybe<T>): Partial<T> | null {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? value : null;
}

/** The list's entries that are objects; a field that is not a list gives none. */
export function records<T extends object>(value: Maybe<readonly T[]>): T[] {
  if (!Array.isArray(value)) return [];
  return (value as readonly unknown[]).filter(
    (entry): entry is T => typeof entry === 'object' && entry !== null && !Array.isArray(entry),
  );
}

/** The first of the texts that has something in it, else empty. */
export function firstText(...values: unknown[]): string {
  for (const value of values) {
    const found = trimmed(value);
    if (found !== '') return found;
  }
  return '';
}

/** First and last name joined, missing parts left out. */
export function personName(person: { first_name?: unknown; last_name?: unknown } | null): string {
  if (person === null) return '';
  return [trimmed(person.first_name), trimmed(person.last_name)]
    .filter((part) => part !== '')
    .join(' ');
}

/** The address of an item picture: the text itself or the `url` of a file record. */
export function imageUrl(image: DocumentItem['image'] | DocumentSeller['logo']): string {
  if (typeof image === 'string') return image.trim();
  return trimmed(record(image)?.url);
}

/** Whether the document was voided: it must never pass for one still to be paid. */
export function isVoided(order: DocumentOrder): boolean {
  return trimmed(order.status).toLowerCase() === 'void';
}

/** The order's number for print, or the em dash when it has none. */
export function orderNumberText(order: DocumentOrder): string {
  const number = trimmed(order.order_number);
  return number === '' ? '—' : number;
}

/** The seller's e-mail for contact lines: the business address, else the account's. */
export function sellerEmail(seller: DocumentSeller): string {
  return firstText(seller.business_email, seller.email);
}

/** The order's currency, else the seller's, else Kenyan shillings. */
export function documentCurrency(order: DocumentOrder | null, seller: DocumentSeller): string {
  return firstText(order?.currency, seller.currency) || 'KES';
}
