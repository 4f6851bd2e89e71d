/** Money, dates and addresses as documents print them. */
import {
  amount,
  firstText,
  personName,
  record,
  sellerEmail,
  trimmed,
  type DocumentAddress,
  type DocumentSeller,
} from './documentData';

const DOCUMENT_LOCALE = 'en-KE';

const moneyFormats = new Map<string, Intl.NumberFormat | null>();

function moneyFormat(currency: string): Intl.NumberFormat | null {
  let format = moneyFormats.get(currency);
  if (format === undefined) {
    try {
      format = new Intl.NumberFormat(DOCUMENT_LOCALE, {
        style: 'currency',
        currency,
        minimumFractionDigits: 0,
      });
    } catch {
      // Not a currency code the platform accepts.
      format = null;
    }
    moneyFormats.set(currency, format);
  }
  return format;
}

/**
 * The amount in the currency for the en-KE locale ("Ksh 1,500", "Ksh 1,500.5"); an
 * absent amount is 0. A code the platform does not accept prints as the code and the
 * amount rounded to a whole number.
 */
export function money(value: unknown, currency = 'KES'): string {
  const figure = (amount(value) ?? 0) + 0; // + 0 turns -0 into 0
  const format = moneyFormat(currency);
  if (format === null) return `${currency} ${String(Math.round(figure))}`;
  return format.format(figure);
}

const dateFormat = new Intl.DateTimeFormat(DOCUMENT_LOCALE, {
  day: '2-digit',
  month: 'short',
  year: 'numeric',
});

/** "05 Dec 2026"; empty for a missing or invalid date. */
export function documentDate(value: unknown): string {
  let date: Date;
  if (value instanceof Date) date = value;
  else if (typeof value === 'string' && value.trim() !== '') date = new Date(value);
  else return '';
  return Number.isNaN(date.getTime()) ? '' : dateFormat.format(date);
}

/**
 * The printed lines of an address: name, line 1, line 2, "city, state, postal code",
 * country, phone and the KRA PIN, empty lines left out. An address without a name takes
 * `fallbackName` (the customer's); no address gives that name alone, or no lines.
 */
export function addressLines(
  address: DocumentAddress | null | undefined,
  fallbackName = '',
): string[] {
  const fields = record(address);
  if (fields === null) return fallbackName === '' ? [] : [fallbackName];
  const locality = [
    trimmed(fields.city),
    firstText(fields.state, fields.province),
    firstText(fields.postal_code, fields.zip),
  ]
    .filter((part) => part !== '')
    .join(', ');
  const taxId = trimmed(fields.tax_id);
  return [
    firstText(fields.full_name) || personName(fields) || fallbackName,
    firstText(fields.address_line_1, fields.address1),
    firstText(fields.address_line_2, fields.address2),
    locality,
    trimmed(fields.country),
    trimmed(fields.phone),
    taxId === '' ? '' : `KRA PIN: ${taxId}`,
  ].filter((line) => line !== '');
}

export interface SellerLineOptions {
  name: boolean;
  address: boolean;
  contact: boolean;
}

export interface SellerLines {
  name: string | null;
  address: string[];
  contact: string[];
  /** "KRA PIN: ..." whenever the seller has a tax id. */
  taxId: string | null;
}

/** The seller's lines for a document header, each group only when it is wanted. */
export function sellerLines(seller: DocumentSeller, wanted: SellerLineOptions): SellerLines {
  const location = Array.isArray(seller.locations) ? record(seller.locations[0]) : null;
  const place = [trimmed(location?.city), trimmed(location?.country)]
    .filter((part) => part !== '')
    .join(', ');
  const taxId = trimmed(seller.tax_id);
  const storeName = trimmed(seller.store_name);
  return {
    name: wanted.name && storeName !== '' ? storeName : null,
    address: wanted.address
      ? [trimmed(location?.address), place].filter((line) => line !== '')
      : [],
    contact: wanted.contact
      ? [sellerEmail(seller), trimmed(seller.phone)].filter((line) => line !== '')
      : [],
    taxId: taxId === '' ? null : `KRA PIN: ${taxId}`,
  };
}
