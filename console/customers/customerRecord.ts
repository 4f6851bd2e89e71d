/**
 * The customer record ("buyer" on the wire) as the customer screens read it, and the
 * values derived from it that every customer screen shows the same way.
 */
import { isRecord, nonEmptyText, type JsonObject } from '../core/json';

export type Customer = Readonly<JsonObject> & { readonly _id: string };

export interface CustomerAddress {
  _id: string;
  fullName: string;
  label: string;
  line1: string;
  line2: string;
  city: string;
  state: string;
  postalCode: string;
  country: string;
  phone: string;
  isDefault: boolean;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function finite(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

function joined(parts: readonly string[], separator: string): string {
  return parts.filter((part) => part.trim() !== '').join(separator);
}

export function asCustomer(value: unknown): Customer | null {
  if (!isRecord(value)) return null;
  return nonEmptyText(value._id) === null ? null : (value as Customer);
}

/** The customer of a response: its `customer`, else its `buyer`, else the body. */
export function customerOfBody(body: unknown): JsonObject | null {
  if (!isRecord(body)) return null;
  if (isRecord(body.customer)) return body.customer;
  if (isRecord(body.buyer)) return body.buyer;
  return body;
}

/** `customerAPI.list`: `customers`, else `buyers`. */
export function parseCustomerList(body: unknown): Customer[] {
  const list = isRecord(body)
    ? Array.isArray(body.customers)
      ? (body.customers as unknown[])
      : Array.isArray(body.buyers)
        ? (body.buyers as unknown[])
        : null
    : Array.isArray(body)
      ? (body as unknown[])
      : null;
  if (list === null) throw new Error(`Unreadable customer list: ${JSON.stringify(body)}`);
  return list.map(asCustomer).filter((customer): customer is Customer => customer !== null);
}

export function field(customer: Readonly<JsonObject>, name: string): string {
  return text(customer[name]);
}

/** First and last name, else the e-mail, else "Unnamed". */
export function displayName(customer: Readonly<JsonObject>): string {
  const name = joined(
    [field(customer, 'first_name').trim(), field(customer, 'last_name').trim()],
    ' ',
  );
  if (name !== '') return name;
  const email = field(customer, 'email').trim();
  return email !== '' ? email : 'Unnamed';
}

/** The first letters of the first two words of the display name, or "?". */
export function initials(name: string): string {
  const letters = name
    .split(/\s+/)
    .filter((word) => word !== '')
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join('');
  return letters === '' ? '?' : letters;
}

/** E-mail consent: `marketing_consent.email` when present, else `marketing_opt_in`. */
export function isSubscribed(customer: Readonly<JsonObject>): boolean {
  const consent = customer.marketing_consent;
  if (isRecord(consent) && typeof consent.email === 'boolean') return consent.email;
  return customer.marketing_opt_in === true;
}

export function smsConsent(customer: Readonly<JsonObject>): boolean {
  const consent = customer.marketing_consent;
  return isRecord(consent) && consent.sms === true;
}

export function totalOrders(customer: Readonly<JsonObject>): number {
  return finite(customer.total_orders) ?? 0;
}

export function parseAddresses(customer: Readonly<JsonObject>): CustomerAddress[] {
  const list = Array.isArray(customer.addresses) ? (customer.addresses as unknown[]) : [];
  return list.filter(isRecord).map((address) => ({
    _id: text(address._id),
    fullName: text(address.full_name),
    label: text(address.label),
    line1: text(address.address_line_1),
    line2: text(address.address_line_2),
    city: text(address.city),
    state: text(address.state),
    postalCode: text(address.postal_code),
    country: text(address.country),
    phone: text(address.phone),
    isDefault: address.is_default === true,
  }));
}

/** The address whose id is `default_address`, else the first one. */
export function defaultAddress(customer: Readonly<JsonObject>): CustomerAddress | null {
  const addresses = parseAddresses(customer);
  const chosen = nonEmptyText(customer.default_address);
  return (
    addresses.find((address) => chosen !== null && address._id === chosen) ?? addresses[0] ?? null
  );
}

/** "Nairobi, Kenya" from the default address, else "—". */
export function customerLocation(customer: Readonly<JsonObject>): string {
  const address = defaultAddress(customer);
  const place = address === null ? '' : joined([address.city, address.country], ', ');
  return place === '' ? '—' : place;
}

export function addressLine(address: CustomerAddress | null): string {
  if (address === null) return '—';
  const line = joined(
    [address.line1, address.line2, address.city, address.state, address.country],
    ', ',
  );
  return line === '' ? '—' : line;
}

export function addressName(address: CustomerAddress): string {
  return address.fullName !== ''
    ? address.fullName
    : address.label !== ''
      ? address.label
      : 'Address';
}

/** "A" or "P", nine digits and one capital letter. */
const KRA_PIN = /^[AP]\d{9}[A-Z]$/;

export const KRA_PIN_ERROR = 'KRA PIN looks wrong - expected e.g. P051234567X';

/** The PIN as stored (trimmed, capitals), or an error for a non-empty wrong one. */
export function checkKraPin(typed: string): { pin: string } | { error: string } {
  const pin = typed.trim().toUpperCase();
  if (pin !== '' && !KRA_PIN.test(pin)) return { error: KRA_PIN_ERROR };
  return { pin };
}

/** "Active" from "active"; absent means active. */
export function statusText(customer: Readonly<JsonObject>): string {
  const status = field(customer, 'status') || 'active';
  return status.charAt(0).toUpperCase() + status.slice(1);
}

/** What the amount-spent column shows: "KES " and the cents as whole shillings. */
export function formatSpentCents(cents: unknown): string {
  const amount = (finite(cents) ?? 0) / 100;
  return `KES ${new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 }).format(amount)}`;
}

/** A detail figure: "KES " and a major-unit amount rounded to a whole number. */
export function formatKesWhole(amount: unknown): string {
  return `KES ${new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 }).format(finite(amount) ?? 0)}`;
}
