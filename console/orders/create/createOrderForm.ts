/**
 * The create-order form as data: its lines, the customer and address it is for, and how
 * it turns into the backend's order body, an offline sale, a provisional receipt, or back
 * from a saved draft. Pure: ids and times come in as arguments.
 */
import type { CartLine } from '../pos/cart';
import { isRecord, type JsonObject } from '../../core/json';
import { fromCents, roundMoney } from '../../core/money';
import type { OfflineOrderInput, OfflineOrderResult } from '../../core/outbox/offlineOrder';
import type { DocumentOrder } from '../../printing/templates/documentData';
import { checkKraPin } from '../../customers/customerRecord';
import type { TillBranch } from '../pos/saleOrder';
import type {
  CreateOrderTotals,
  ShippingChoice,
  TotalsLine,
  TypedDiscount,
} from './createOrderTotals';

export interface OrderLine extends TotalsLine {
  /** `product_id` and `variant_id` joined: one line per product and variant. */
  key: string;
  /** The product's `_id`, or "custom_" and the time for a custom item. */
  product_id: string;
  variant_id: string | null;
  title: string;
  /** The variant's name, shown as a pill; empty without one. */
  variant: string;
  image: string;
  /** Unit price in shillings. */
  price: number;
  /** A whole number, at least 1. */
  quantity: number;
}

export interface OrderCustomer {
  /** The customer record's `_id` when one was picked: the order is then theirs. */
  id?: string;
  name: string;
  email: string;
  phone: string;
}

/** The order body's customer: the picked record's id with the texts as entered. */
function customerBody(customer: OrderCustomer): JsonObject {
  return {
    ...(customer.id === undefined || customer.id === '' ? {} : { _id: customer.id }),
    name: customer.name,
    email: customer.email,
    phone: customer.phone,
  };
}

export interface OrderAddress {
  address: string;
  city: string;
  country: string;
}

export interface OrderForm {
  lines: readonly OrderLine[];
  /** Null until a customer is chosen, created or loaded. */
  customer: OrderCustomer | null;
  address: OrderAddress;
  business: boolean;
  taxPin: string;
  /** The location chosen on this form; none chosen means the till's current one. */
  location: TillBranch | null;
  /** The seller (or the draft) chose; a cleared choice stays cleared. */
  locationChosen: boolean;
  notes: string;
  tags: readonly string[];
  orderDiscount: TypedDiscount | null;
  shipping: ShippingChoice;
  /** The shipping editor is shown (free shipping chosen, or a custom amount). */
  shippingOpen: boolean;
  paymentDueLater: boolean;
}

export const EMPTY_ADDRESS: OrderAddress = { address: '', city: '', country: '' };

export const EMPTY_FORM: OrderForm = {
  lines: [],
  customer: null,
  address: EMPTY_ADDRESS,
  business: false,
  taxPin: '',
  location: null,
  locationChosen: false,
  notes: '',
  tags: [],
  orderDiscount: null,
  shipping: { kind: 'free' },
  shippingOpen: false,
  paymentDueLater: false,
};

/** The location an order is recorded at: the form's choice, else the till's current one. */
export function orderLocation(form: OrderForm, tillBranch: TillBranch | null): TillBranch | null {
  return form.locationChosen ? form.location : tillBranch;
}

export function orderLineKey(productId: string, variantId: string | null): string {
  return variantId === null ? productId : `${productId}::${variantId}`;
}

/** A line of the till's product dialog as a line of this form, without a discount. */
export function lineFromCart(line: CartLine): OrderLine {
  return {
    key: orderLineKey(line.product_id, line.variant_id),
    product_id: line.product_id,
    variant_id: line.variant_id,
    title: line.title,
    variant: line.variant_name,
    image: line.image ?? '',
    price: line.price,
    quantity: Math.max(1, Math.round(line.quantity)),
    discType: 'amount',
    discText: '',
    discOpen: false,
  };
}

/** Confirmed lines: the same product and variant gains the confirmed quantity, else appended. */
export function mergeLines(lines: readonly OrderLine[], added: readonly OrderLine[]): OrderLine[] {
  let next = [...lines];
  for (const line of added) {
    const index = next.findIndex((present) => present.key === line.key);
    next =
      index === -1
        ? [...next, line]
        : next.map((present, at) =>
            at === index ? { ...present, quantity: present.quantity + line.quantity } : present,
          );
  }
  return next;
}

/** A scan or a single match: one more unit of the line, or a new line of 1. */
export function addOneUnit(lines: readonly OrderLine[], line: OrderLine): OrderLine[] {
  return mergeLines(lines, [{ ...line, quantity: 1 }]);
}

/**
 * A typed quantity: below 1 removes the line, unreadable text changes nothing, anything
 * else is made whole.
 */
export function setLineQuantity(
  lines: readonly OrderLine[],
  key: string,
  text: string,
): OrderLine[] {
  const value = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(value)) return [...lines];
  if (value < 1) return lines.filter((line) => line.key !== key);
  const quantity = Math.round(value);
  return lines.map((line) => (line.key === key ? { ...line, quantity } : line));
}

export interface CustomItemInput {
  name: string;
  priceText: string;
  quantityText: string;
}

/**
 * A custom item's line, or null when the name is blank, the price is no number of 0 or
 * more, or the quantity no whole number of 1 or more.
 */
export function customItemLine(input: CustomItemInput, nowMs: number): OrderLine | null {
  const title = input.name.trim();
  const priceText = input.priceText.trim();
  const quantityText = input.quantityText.trim();
  if (title === '' || priceText === '' || quantityText === '') return null;
  const price = Number(priceText);
  const quantity = Number(quantityText);
  if (!Number.isFinite(price) || price < 0) return null;
  if (!Number.isInteger(quantity) || quantity < 1) return null;
  const productId = `custom_${String(nowMs)}`;
  return {
    key: orderLineKey(productId, null),
    product_id: productId,
    variant_id: null,
    title,
    variant: '',
    image: '',
    price,
    quantity,
    discType: 'amount',
    discText: '',
    discOpen: false,
  };
}

/** A buyer PIN as sent: trimmed and upper-cased. */
export function normalisedPin(pin: string): string {
  return pin.trim().toUpperCase();
}

/** A business buyer's PIN: "A" or "P", nine digits and one capital letter. */
export function isBusinessPin(pin: string): boolean {
  const checked = checkKraPin(pin);
  return 'pin' in checked && checked.pin !== '';
}

/** Adds a tag: trimmed, and only when not empty or already there. */
export function addTag(tags: readonly string[], typed: string): readonly string[] {
  const tag = typed.trim();
  return tag === '' || tags.includes(tag) ? tags : [...tags, tag];
}

export type BodyKind =
  | { kind: 'create'; paymentDueLater: boolean; clientUuid: string; draftId: string | null }
  | { kind: 'draft' };

const cents = (value: number) => roundMoney(fromCents(value));

/** The order body of a create, a send-invoice and a draft. */
export function orderBody(
  form: OrderForm,
  totals: CreateOrderTotals,
  location: TillBranch | null,
  kind: BodyKind,
): JsonObject {
  const customer = form.customer ?? { name: '', email: '', phone: '' };
  const body: JsonObject = {
    items: form.lines.map((line, index) => ({
      product_id: line.product_id,
      ...(line.variant_id === null ? {} : { variant_id: line.variant_id }),
      title: line.title,
      variant_name: line.variant,
      image: line.image,
      price: roundMoney(line.price),
      quantity: line.quantity,
      discount: cents(totals.lineDiscountCents[index] ?? 0),
      taxable: false,
      physical: true,
    })),
    customer: customerBody(customer),
    shipping_address: {
      address: form.address.address,
      city: form.address.city,
      country: form.address.country.trim() === '' ? 'Kenya' : form.address.country,
    },
    notes: form.notes,
    tags: [...form.tags],
    currency: 'KES',
    tax_id: normalisedPin(form.taxPin),
    discount: {
      type: form.orderDiscount?.mode ?? 'amount',
      value: totals.orderDiscountValue,
      amount: cents(totals.totalDiscountCents),
    },
    shipping: { amount: cents(totals.shippingCents) },
    ...(location === null ? {} : { location_id: location.id }),
  };
  if (kind.kind === 'draft') return { ...body, status: 'draft' };
  return {
    ...body,
    payment_due_later: kind.paymentDueLater,
    // One id per attempt of this form: a create that timed out and is then saved offline
    // reaches the backend twice under the same id, and is recorded once.
    client_uuid: kind.clientUuid,
    ...(kind.draftId === null ? {} : { draft_id: kind.draftId }),
  };
}

/** The offline sale of the form: a cash sale with the screen's own totals. */
export function offlineOrderInput(
  form: OrderForm,
  totals: CreateOrderTotals,
  location: TillBranch | null,
  sellerId: string,
  clientUuid: string,
): OfflineOrderInput {
  const customer = form.customer ?? { name: '', email: '', phone: '' };
  return {
    clientUuid,
    sellerId,
    items: form.lines.map((line, index) => ({
      ...(line.product_id.startsWith('custom_') ? {} : { product_id: line.product_id }),
      ...(line.variant_id === null ? {} : { variant_id: line.variant_id }),
      title: line.title,
      variant_name: line.variant,
      image: line.image,
      price: line.price,
      quantity: line.quantity,
      discount: cents(totals.lineDiscountCents[index] ?? 0),
    })),
    customer: {
      ...(customer.id === undefined || customer.id === '' ? {} : { id: customer.id }),
      name: customer.name,
      email: customer.email,
      phone: customer.phone,
    },
    discountAmount: cents(totals.totalDiscountCents),
    shippingAmount: cents(totals.shippingCents),
    notes: form.notes,
    ...(location === null ? {} : { locationId: location.id, locationName: location.name }),
  };
}

/** The provisional receipt of an offline sale, until the backend fiscalises it. */
export function provisionalReceiptOrder(
  form: OrderForm,
  totals: CreateOrderTotals,
  result: Pick<OfflineOrderResult, 'orderId' | 'orderNumber' | 'total' | 'clientUuid'>,
  at: string,
): DocumentOrder & { etims_sync_status: 'pending' } {
  const customer = form.customer ?? { name: '', email: '', phone: '' };
  return {
    _id: result.orderId,
    order_number: result.orderNumber,
    status: 'delivered',
    currency: 'KES',
    total: result.total,
    subtotal: cents(totals.subtotalCents),
    shipping_cost: cents(totals.shippingCents),
    discount: cents(totals.totalDiscountCents),
    tax: 0,
    items: form.lines.map((line) => ({
      title: line.title,
      variant_title: line.variant,
      quantity: line.quantity,
      price: line.price,
    })),
    customer: { first_name: customer.name, email: customer.email, phone: customer.phone },
    payment: { status: 'paid', method: 'cash' },
    etims_sync_status: 'pending',
    client_uuid: result.clientUuid,
    created_at: at,
  };
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function number(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function addressLine1(address: Readonly<JsonObject>): string {
  return text(address.address_line1) || text(address.address_line_1);
}

/** A customer record as the order's customer, buyer PIN and address. */
export function fromCustomerRecord(record: Readonly<JsonObject>): {
  customer: OrderCustomer;
  address: OrderAddress | null;
  taxPin: string;
} {
  const name = [text(record.first_name), text(record.last_name)]
    .filter((part) => part.trim() !== '')
    .join(' ');
  const first = Array.isArray(record.addresses) ? (record.addresses as unknown[])[0] : undefined;
  return {
    customer: {
      ...(text(record._id) === '' ? {} : { id: text(record._id) }),
      name: name || text(record.email),
      email: text(record.email),
      phone: text(record.phone),
    },
    address: isRecord(first)
      ? { address: addressLine1(first), city: text(first.city), country: text(first.country) }
      : null,
    taxPin: normalisedPin(text(record.kra_pin)),
  };
}

/** The draft in an `orderAPI.get` answer: `order`, else the body. */
export function draftOfBody(body: unknown): JsonObject | null {
  if (!isRecord(body)) return null;
  return isRecord(body.order) ? body.order : body;
}

function draftImage(value: unknown): string {
  if (typeof value === 'string') return value;
  return isRecord(value) ? text(value.url) : '';
}

function draftTags(value: unknown): string[] {
  const list = Array.isArray(value)
    ? (value as unknown[]).filter((tag): tag is string => typeof tag === 'string')
    : typeof value === 'string'
      ? value.split(',')
      : [];
  return list.reduce<string[]>((tags, tag) => [...addTag(tags, tag)], []);
}

/** A saved draft back as the form; fields the draft lacks stay empty. */
export function formFromDraft(draft: Readonly<JsonObject>): OrderForm {
  const items = Array.isArray(draft.items) ? (draft.items as unknown[]).filter(isRecord) : [];
  const lines = items.map((item): OrderLine => {
    const productId = text(item.product_id) || text(item._id);
    const variantId = text(item.variant_id) || null;
    const discount = number(item.discount);
    const quantity = number(item.quantity);
    return {
      key: orderLineKey(productId, variantId),
      product_id: productId,
      variant_id: variantId,
      title: text(item.title),
      variant: text(item.variant_name),
      image: draftImage(item.image),
      price: number(item.price),
      quantity: quantity >= 1 ? Math.round(quantity) : 1,
      discType: 'amount',
      discText: discount > 0 ? String(discount) : '',
      discOpen: discount > 0,
    };
  });
  const shipping = isRecord(draft.shipping_address) ? draft.shipping_address : {};
  const billing = isRecord(draft.billing_address) ? draft.billing_address : {};
  const drafted = isRecord(draft.customer) ? text(draft.customer._id) : '';
  const customer: OrderCustomer = {
    ...(drafted === '' ? {} : { id: drafted }),
    name: text(shipping.full_name),
    email: text(shipping.email),
    phone: text(shipping.phone),
  };
  const shown = customer.name !== '' || customer.email !== '' || customer.phone !== '';
  const itemDiscounts = items.reduce((sum, item) => sum + Math.max(0, number(item.discount)), 0);
  const orderDiscount = roundMoney(Math.max(0, number(draft.discount) - itemDiscounts));
  const shippingCost = number(draft.shipping_cost);
  const locationId = text(draft.location_id);
  return {
    ...EMPTY_FORM,
    lines,
    customer: shown ? customer : null,
    address: {
      address: addressLine1(shipping),
      city: text(shipping.city),
      country: text(shipping.country),
    },
    taxPin: normalisedPin(text(billing.tax_id)),
    location: locationId === '' ? null : { id: locationId, name: text(draft.location_name) },
    locationChosen: locationId !== '',
    notes: text(draft.notes),
    tags: draftTags(draft.tags),
    orderDiscount: orderDiscount > 0 ? { mode: 'amount', text: String(orderDiscount) } : null,
    shipping: shippingCost > 0 ? { kind: 'custom', text: String(shippingCost) } : { kind: 'free' },
    shippingOpen: shippingCost > 0,
  };
}
