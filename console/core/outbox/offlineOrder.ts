/**
 * A point-of-sale sale recorded without the backend: built as an order row, applied to
 * the local `orders` table and queued in the outbox under its client id. The backend
 * records it and fiscalises it with KRA eTIMS once the push arrives.
 */
import { getReceiptLinkBase } from '../config';
import { roundMoney } from '../money';
import { nowIso } from '../platform/clock';
import { mintId, mintObjectIdHex } from './ids';
import { readTable } from '../tables/syncTables';
import { enqueueAndSave } from './outbox';

export interface OfflineOrderItemInput {
  title: string;
  price: number;
  quantity: number;
  variant_name?: string;
  image?: string;
  discount?: number;
  product_id?: string;
  variant_id?: string;
}

export interface OfflineOrderInput {
  items: readonly OfflineOrderItemInput[];
  sellerId: string;
  /** `id` is the customer record's, when the sale is to a known customer. */
  customer?: { id?: string; name?: string; email?: string; phone?: string };
  discountAmount?: number;
  discountType?: string;
  discountValue?: number;
  shippingAmount?: number;
  serviceFeeAmount?: number;
  serviceFeeRate?: number;
  currency?: string;
  paymentMethod?: string;
  /** The M-Pesa confirmation code of a payment recorded by hand. */
  mpesaReceipt?: string;
  notes?: string;
  locationId?: string;
  locationName?: string;
  /**
   * The client id to record the sale under, when the sale was already offered to the
   * backend under it (a create that timed out): the push is then deduplicated against it.
   * Minted here when absent.
   */
  clientUuid?: string;
}

export interface OfflineOrderResult {
  clientUuid: string;
  orderId: string;
  orderNumber: string;
  receiptUrl: string;
  total: number;
  /** False when the outbox could not be written to disk: the sale lives only in memory. */
  savedToDisk: boolean;
}

export interface OfflineOrderItem {
  _id: string;
  title: string;
  variant_name: string;
  image: string;
  price: number;
  quantity: number;
  subtotal: number;
  discount: number;
  tax: number;
  status: 'delivered';
  seller_id: string;
  product_id?: string;
  variant_id?: string;
}

/** The order row of an offline sale, in the shape of the backend's order record. */
export interface OfflineOrderRow {
  [field: string]: unknown;
  _id: string;
  order_number: string;
  client_uuid: string;
  items: OfflineOrderItem[];
  item_count: number;
  subtotal: number;
  shipping_cost: number;
  tax: number;
  discount: number;
  discount_type: string;
  discount_value: number;
  service_fee: number;
  service_fee_rate: number;
  tip: number;
  total: number;
  currency: string;
  status: 'delivered';
  fulfillment_status: 'fulfilled';
  shipping_address: { full_name: string; email: string; phone: string; country: 'Kenya' };
  payment: { status: 'paid'; method: string; paid_at: string; mpesa_receipt?: string };
  etims_sync_status: 'pending';
  time_of_supply: string;
  notes: string;
  source: 'app';
  platform: 'pos-offline';
  created_at: string;
  updated_at: string;
  location_id?: string;
  location_name?: string;
  /** The customer record the sale belongs to, so the customer's history counts it. */
  customer_id?: string;
}

export function receiptRedirectUrl(clientUuid: string): string {
  return getReceiptLinkBase() + clientUuid;
}

/**
 * The number a sale carries until the backend gives it its own: "OFF-" and six upper-case
 * characters from the random part of its client id (after the hyphen). The leading time
 * digits would give every sale of the same 47 seconds one number.
 */
export function offlineOrderNumber(clientUuid: string): string {
  const hyphen = clientUuid.indexOf('-');
  const random = hyphen < 0 ? clientUuid : clientUuid.slice(hyphen + 1);
  return `OFF-${random.padEnd(6, '0').slice(0, 6).toUpperCase()}`;
}

/** The device numbers of the sales in the local `orders` table, before and after sync. */
function offlineNumbersInUse(): Set<string> {
  const numbers = new Set<string>();
  for (const row of readTable('orders')) {
    for (const field of ['order_number', 'offline_order_number']) {
      const value = row[field];
      if (typeof value === 'string' && value.startsWith('OFF-')) numbers.add(value);
    }
  }
  return numbers;
}

/** A client id whose device number no sale on this device has yet. */
function mintSaleId(): string {
  const inUse = offlineNumbersInUse();
  for (;;) {
    const id = mintId();
    if (!inUse.has(offlineOrderNumber(id))) return id;
  }
}

/** Builds the order row; pure apart from the ids and time it is given. */
export function buildOfflineOrder(
  input: OfflineOrderInput,
  ids: { clientUuid: string; orderId: string; itemIds: readonly string[] },
  at: string,
): OfflineOrderRow {
  const items = input.items.map((item, index): OfflineOrderItem => ({
    _id: ids.itemIds[index] ?? mintObjectIdHex(),
    title: item.title,
    variant_name: item.variant_name ?? '',
    image: item.image ?? '',
    price: item.price,
    quantity: item.quantity,
    subtotal: roundMoney(item.price * item.quantity),
    discount: roundMoney(item.discount ?? 0),
    tax: 0,
    status: 'delivered',
    seller_id: input.sellerId,
    ...(item.product_id === undefined ? {} : { product_id: item.product_id }),
    ...(item.variant_id === undefined ? {} : { variant_id: item.variant_id }),
  }));
  const subtotal = roundMoney(items.reduce((sum, item) => sum + item.subtotal, 0));
  const discount = roundMoney(input.discountAmount ?? 0);
  const shipping = roundMoney(input.shippingAmount ?? 0);
  const serviceFee = roundMoney(input.serviceFeeAmount ?? 0);
  return {
    _id: ids.orderId,
    order_number: offlineOrderNumber(ids.clientUuid),
    client_uuid: ids.clientUuid,
    items,
    item_count: items.reduce((sum, item) => sum + item.quantity, 0),
    subtotal,
    shipping_cost: shipping,
    tax: 0,
    discount,
    discount_type: input.discountType ?? 'amount',
    discount_value: input.discountValue === undefined ? 0 : roundMoney(input.discountValue),
    service_fee: serviceFee,
    service_fee_rate: serviceFee > 0 ? (input.serviceFeeRate ?? 0) : 0,
    tip: 0,
    total: roundMoney(subtotal - discount + shipping + serviceFee),
    currency: input.currency ?? 'KES',
    status: 'delivered',
    fulfillment_status: 'fulfilled',
    shipping_address: {
      full_name: input.customer?.name ?? 'Walk-in customer',
      email: input.customer?.email ?? '',
      phone: input.customer?.phone ?? '',
      country: 'Kenya',
    },
    payment: {
      status: 'paid',
      method: input.paymentMethod ?? 'cash',
      paid_at: at,
      ...(input.mpesaReceipt === undefined || input.mpesaReceipt === ''
        ? {}
        : { mpesa_receipt: input.mpesaReceipt }),
    },
    etims_sync_status: 'pending',
    time_of_supply: at,
    notes: input.notes ?? '',
    source: 'app',
    platform: 'pos-offline',
    created_at: at,
    updated_at: at,
    ...(input.locationId === undefined
      ? {}
      : { location_id: input.locationId, location_name: input.locationName ?? '' }),
    ...(input.customer?.id === undefined || input.customer.id === ''
      ? {}
      : { customer_id: input.customer.id }),
  };
}

/** Records a sale offline and queues it; resolves once it is on disk. */
export async function createOfflineOrder(input: OfflineOrderInput): Promise<OfflineOrderResult> {
  if (input.items.length === 0) throw new Error('offline order needs at least one item');
  const clientUuid =
    input.clientUuid !== undefined && input.clientUuid !== '' ? input.clientUuid : mintSaleId();
  const orderId = mintObjectIdHex();
  const at = nowIso();
  const order = buildOfflineOrder(
    input,
    { clientUuid, orderId, itemIds: input.items.map(() => mintObjectIdHex()) },
    at,
  );
  const { savedToDisk } = await enqueueAndSave({
    id: clientUuid,
    table: 'orders',
    op: 'upsert',
    row: order,
  });
  return {
    clientUuid,
    orderId,
    orderNumber: order.order_number,
    receiptUrl: receiptRedirectUrl(clientUuid),
    total: order.total,
    savedToDisk,
  };
}
