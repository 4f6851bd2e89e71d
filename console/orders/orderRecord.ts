/**
 * The order record as every order screen reads it: the same shape in backend answers,
 * in rows of the `orders` sync table and in a sale the till built offline. Amounts are
 * decimal major units (shillings), never cents.
 *
 * Rows are checked here, at the edge: known fields of the wrong type are dropped (screens
 * then use their fall-backs), fields the console does not know pass through untouched,
 * and a row without its identity or its total is refused with a reason naming the value.
 */
import { isRecord, type JsonObject } from '../core/json';

export type EtimsSyncStatus = 'pending' | 'synced' | 'failed' | 'failed_permanent' | 'skipped';
export type FulfillmentStatus = 'unfulfilled' | 'partial' | 'fulfilled';

/** A line's picture: a URL text, or an object whose `url` is the URL. */
export type OrderImage = string | { readonly url?: string };

export interface OrderLine {
  readonly _id?: string;
  readonly title?: string;
  readonly variant_title?: string;
  readonly variant_name?: string;
  readonly sku?: string;
  readonly image?: OrderImage;
  readonly price?: number;
  readonly quantity?: number;
  readonly subtotal?: number;
  readonly discount?: number;
  readonly tax?: number;
  readonly status?: string;
  readonly seller_id?: string;
  readonly product_id?: string;
  readonly variant_id?: string;
  readonly fulfilled?: boolean;
}

export interface OrderPayment {
  /** "pending", "paid", "failed", "refunded", "cancelled"; absent means pending. */
  readonly status?: string;
  readonly method?: string;
  readonly gateway?: string;
  readonly paid_at?: string;
  readonly mpesa_receipt?: string;
}

export interface OrderCustomer {
  readonly _id?: string;
  readonly first_name?: string;
  readonly last_name?: string;
  readonly email?: string;
  readonly phone?: string;
  readonly company?: string;
  readonly orders_count?: number;
}

export interface OrderAddress {
  readonly full_name?: string;
  readonly first_name?: string;
  readonly last_name?: string;
  readonly address_line_1?: string;
  readonly address1?: string;
  readonly address_line_2?: string;
  readonly address2?: string;
  readonly city?: string;
  readonly state?: string;
  readonly province?: string;
  readonly postal_code?: string;
  readonly zip?: string;
  readonly country?: string;
  readonly phone?: string;
  readonly email?: string;
  readonly latitude?: number;
  readonly longitude?: number;
}

export interface OrderEvent {
  readonly type?: string;
  readonly status?: string;
  readonly message?: string;
  readonly description?: string;
  readonly created_at?: string;
  readonly timestamp?: string;
  readonly actor_name?: string;
  readonly author?: string;
  readonly actor_type?: string;
}

export interface Order {
  readonly _id: string;
  readonly order_number: string;
  readonly client_uuid?: string;
  /** The "OFF-" number a sale made at a till carried until the backend numbered it. */
  readonly offline_order_number?: string;
  readonly created_at?: string;
  readonly updated_at?: string;
  readonly archived_at?: string;
  readonly time_of_supply?: string;

  /** The lifecycle word; the backend may send words the console does not test. */
  readonly status?: string;
  readonly cancelled?: boolean;
  readonly archived?: boolean;
  readonly flagged?: boolean;
  readonly payment?: OrderPayment;
  readonly fulfillment_status?: string;
  readonly delivery_status?: string;
  readonly delivery_method?: string;
  readonly carrier?: string;
  readonly tracking_number?: string;
  readonly etims_sync_status?: string;
  readonly etims_cu_number?: string;
  readonly etims_invoice_number?: string;
  readonly etims_qr_url?: string;
  readonly etims_last_error?: string;

  readonly items: readonly OrderLine[];
  readonly item_count?: number;
  readonly subtotal?: number;
  readonly discount?: number;
  readonly discount_type?: string;
  readonly discount_value?: number;
  readonly shipping_cost?: number;
  readonly tax?: number;
  readonly tax_rate?: number;
  readonly service_fee?: number;
  readonly service_fee_rate?: number;
  readonly tip?: number;
  readonly total: number;
  readonly currency?: string;

  readonly customer?: OrderCustomer;
  readonly user_id?: string;
  readonly shipping_address?: OrderAddress;
  readonly billing_address?: OrderAddress;
  readonly channel?: string;
  readonly platform?: string;
  readonly source?: string;
  readonly location_id?: string;
  readonly location_name?: string;

  readonly tags?: readonly string[];
  readonly notes?: string;
  readonly pay_url?: string;
  readonly invoice_id?: string;
  readonly timeline?: readonly OrderEvent[];
  readonly internal_notes?: readonly OrderEvent[];
}

export type OrderParse = { ok: true; order: Order } | { ok: false; error: string };

type Kind = 'text' | 'number' | 'boolean';

const ORDER_FIELDS: Readonly<Record<string, Kind>> = {
  client_uuid: 'text',
  offline_order_number: 'text',
  created_at: 'text',
  updated_at: 'text',
  archived_at: 'text',
  time_of_supply: 'text',
  status: 'text',
  cancelled: 'boolean',
  archived: 'boolean',
  flagged: 'boolean',
  fulfillment_status: 'text',
  delivery_status: 'text',
  delivery_method: 'text',
  carrier: 'text',
  tracking_number: 'text',
  etims_sync_status: 'text',
  etims_cu_number: 'text',
  etims_invoice_number: 'text',
  etims_qr_url: 'text',
  etims_last_error: 'text',
  item_count: 'number',
  subtotal: 'number',
  discount: 'number',
  discount_type: 'text',
  discount_value: 'number',
  shipping_cost: 'number',
  tax: 'number',
  tax_rate: 'number',
  service_fee: 'number',
  service_fee_rate: 'number',
  tip: 'number',
  currency: 'text',
  user_id: 'text',
  channel: 'text',
  platform: 'text',
  source: 'text',
  location_id: 'text',
  location_name: 'text',
  notes: 'text',
  pay_url: 'text',
  invoice_id: 'text',
};

const LINE_FIELDS: Readonly<Record<string, Kind>> = {
  _id: 'text',
  title: 'text',
  variant_title: 'text',
  variant_name: 'text',
  sku: 'text',
  price: 'number',
  quantity: 'number',
  subtotal: 'number',
  discount: 'number',
  tax: 'number',
  status: 'text',
  seller_id: 'text',
  product_id: 'text',
  variant_id: 'text',
  fulfilled: 'boolean',
};

const PAYMENT_FIELDS: Readonly<Record<string, Kind>> = {
  status: 'text',
  method: 'text',
  gateway: 'text',
  paid_at: 'text',
  mpesa_receipt: 'text',
};

const CUSTOMER_FIELDS: Readonly<Record<string, Kind>> = {
  _id: 'text',
  first_name: 'text',
  last_name: 'text',
  email: 'text',
  phone: 'text',
  company: 'text',
  orders_count: 'number',
};

const ADDRESS_FIELDS: Readonly<Record<string, Kind>> = {
  full_name: 'text',
  first_name: 'text',
  last_name: 'text',
  address_line_1: 'text',
  address1: 'text',
  address_line_2: 'text',
  address2: 'text',
  city: 'text',
  state: 'text',
  province: 'text',
  postal_code: 'text',
  zip: 'text',
  country: 'text',
  phone: 'text',
  email: 'text',
  latitude: 'number',
  longitude: 'number',
};

const EVENT_FIELDS: Readonly<Record<string, Kind>> = {
  type: 'text',
  status: 'text',
  message: 'text',
  description: 'text',
  created_at: 'text',
  timestamp: 'text',
  actor_name: 'text',
  author: 'text',
  actor_type: 'text',
};

/** Fields read apart from the flat checks, each with its own shape. */
const SEPARATE_ORDER_FIELDS = [
  'order_number',
  'total',
  'items',
  'payment',
  'customer',
  'shipping_address',
  'billing_address',
  'tags',
  'timeline',
  'internal_notes',
];

/** A number, or a text that reads as one (some stores send amounts as "1250.00"). */
function readNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

function readField(kind: Kind, value: unknown): unknown {
  switch (kind) {
    case 'text':
      return typeof value === 'string' ? value : undefined;
    case 'number':
      return readNumber(value);
    case 'boolean':
      return typeof value === 'boolean' ? value : undefined;
  }
}

/**
 * The record with every listed field checked: wrong types are left out, unlisted fields
 * kept as they are, and the `separate` fields left to the caller.
 */
function checked(
  source: JsonObject,
  fields: Readonly<Record<string, Kind>>,
  separate: readonly string[] = [],
): JsonObject {
  const result: JsonObject = {};
  for (const [name, value] of Object.entries(source)) {
    if (separate.includes(name)) continue;
    if (!Object.hasOwn(fields, name)) {
      result[name] = value;
      continue;
    }
    const read = readField(fields[name] ?? 'text', value);
    if (read !== undefined) result[name] = read;
  }
  return result;
}

function checkedRecord(
  value: unknown,
  fields: Readonly<Record<string, Kind>>,
): JsonObject | undefined {
  return isRecord(value) ? checked(value, fields) : undefined;
}

function checkedList(value: unknown, fields: Readonly<Record<string, Kind>>): JsonObject[] {
  return Array.isArray(value) ? value.filter(isRecord).map((entry) => checked(entry, fields)) : [];
}

function readImage(image: unknown): OrderImage | undefined {
  if (typeof image === 'string') return image;
  if (isRecord(image) && typeof image.url === 'string') return { url: image.url };
  return undefined;
}

function readLine(source: JsonObject): OrderLine {
  const line = checked(source, LINE_FIELDS, ['image']);
  const image = readImage(source.image);
  if (image !== undefined) line.image = image;
  return line;
}

function shown(value: unknown): string {
  if (value === undefined) return 'nothing';
  const text = JSON.stringify(value);
  return text.length > 60 ? `${text.slice(0, 57)}...` : text;
}

/** Checks one row as an order; the refusal names the field and the value it held. */
export function parseOrder(value: unknown): OrderParse {
  if (!isRecord(value))
    return { ok: false, error: `an order must be an object, got ${shown(value)}` };
  const id = value._id;
  if (typeof id !== 'string' || id === '') {
    return { ok: false, error: `order _id must be a non-empty text, got ${shown(id)}` };
  }
  const number = value.order_number;
  if (!(typeof number === 'string' && number !== '') && typeof number !== 'number') {
    return { ok: false, error: `order ${id}: order_number must be a text, got ${shown(number)}` };
  }
  const total = readNumber(value.total);
  if (total === undefined) {
    return { ok: false, error: `order ${id}: total must be a number, got ${shown(value.total)}` };
  }

  const order = checked(value, ORDER_FIELDS, SEPARATE_ORDER_FIELDS);
  order.order_number = String(number);
  order.total = total;
  order.items = Array.isArray(value.items) ? value.items.filter(isRecord).map(readLine) : [];
  const parts: [string, JsonObject | undefined][] = [
    ['payment', checkedRecord(value.payment, PAYMENT_FIELDS)],
    ['customer', checkedRecord(value.customer, CUSTOMER_FIELDS)],
    ['shipping_address', checkedRecord(value.shipping_address, ADDRESS_FIELDS)],
    ['billing_address', checkedRecord(value.billing_address, ADDRESS_FIELDS)],
  ];
  for (const [name, part] of parts) {
    if (part !== undefined) order[name] = part;
  }
  if ('tags' in value) {
    order.tags = Array.isArray(value.tags)
      ? value.tags.filter((tag): tag is string => typeof tag === 'string')
      : [];
  }
  if ('timeline' in value) order.timeline = checkedList(value.timeline, EVENT_FIELDS);
  if ('internal_notes' in value) {
    order.internal_notes = checkedList(value.internal_notes, EVENT_FIELDS);
  }
  return { ok: true, order: order as unknown as Order };
}

export interface OrderBatch {
  readonly orders: Order[];
  /** Why each refused row was refused. */
  readonly refused: string[];
}

/** Checks many rows at once, keeping the good ones in their order. */
export function parseOrders(values: readonly unknown[]): OrderBatch {
  const orders: Order[] = [];
  const refused: string[] = [];
  for (const value of values) {
    const parsed = parseOrder(value);
    if (parsed.ok) orders.push(parsed.order);
    else refused.push(parsed.error);
  }
  return { orders, refused };
}

export interface OrderPage extends OrderBatch {
  /** The count of all matching orders on the backend. */
  readonly total: number;
}

/**
 * The answer of the order list: `{ orders, total }`, or a bare array taken as the list
 * with its length as the total. Anything else is an error that names what came.
 */
export function parseOrderPage(body: unknown): OrderPage {
  if (Array.isArray(body)) return { ...parseOrders(body), total: body.length };
  if (isRecord(body) && Array.isArray(body.orders)) {
    const batch = parseOrders(body.orders);
    const total = readNumber(body.total);
    return {
      ...batch,
      total: total !== undefined && total >= 0 ? Math.trunc(total) : body.orders.length,
    };
  }
  throw new Error(`The order list answer has no orders list: ${shown(body)}`);
}
