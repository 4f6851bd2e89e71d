/**
 * The sale in progress kept on the device, so a reload, a crash of the window or a visit
 * to another screen loses no scanned line: written on every change, read back when the
 * till opens, removed when the sale is completed or cleared. Stored per seller, and read
 * back only after every field has been checked; anything else starts an empty cart.
 */
import { isRecord } from '../../core/json';
import { readLocal, removeLocal, writeLocal } from '../../core/platform/localStore';
import { clampQuantity, type CartLine } from './cart';
import { NO_DISCOUNT, type CartDiscount } from './cartTotals';
import type { SaleCustomer } from './saleOrder';

export const OPEN_CART_KEY = 'pos.open_cart';

export interface OpenCart {
  lines: CartLine[];
  customer: SaleCustomer | null;
  discount: CartDiscount;
  note: string;
}

const finite = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);
const text = (value: unknown): value is string => typeof value === 'string';

function lineOf(value: unknown): CartLine | null {
  if (!isRecord(value)) return null;
  const { key, product_id, title, variant_id, variant_name, image, price, quantity } = value;
  if (!text(key) || key === '' || !text(product_id) || !text(title) || !text(variant_name)) {
    return null;
  }
  if (!(variant_id === null || text(variant_id)) || !(image === null || text(image))) return null;
  if (!finite(price) || price < 0 || !finite(quantity)) return null;
  return {
    key,
    product_id,
    title,
    variant_id,
    variant_name,
    image,
    price,
    quantity: clampQuantity(quantity),
  };
}

function customerOf(value: unknown): SaleCustomer | null {
  if (!isRecord(value) || !text(value.name) || value.name === '') return null;
  const customer: SaleCustomer = { name: value.name };
  for (const field of ['_id', 'email', 'phone', 'kra_pin'] as const) {
    const fieldValue = value[field];
    if (text(fieldValue)) customer[field] = fieldValue;
  }
  return customer;
}

function discountOf(value: unknown): CartDiscount {
  if (!isRecord(value)) return NO_DISCOUNT;
  if ((value.mode === 'amount' || value.mode === 'percent') && finite(value.value)) {
    return { mode: value.mode, value: value.value };
  }
  if (value.mode === 'voucher' && text(value.code) && finite(value.amount)) {
    return { mode: 'voucher', code: value.code, amount: value.amount };
  }
  return NO_DISCOUNT;
}

/** The stored cart of `sellerId`, checked field by field; null when there is none. */
export function parseOpenCart(stored: string | null, sellerId: string): OpenCart | null {
  if (stored === null || sellerId === '') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!isRecord(parsed) || parsed.seller_id !== sellerId || !Array.isArray(parsed.lines)) {
    return null;
  }
  const lines = parsed.lines.map(lineOf);
  // A cart with a line that cannot be read is not restored by halves.
  if (lines.some((line) => line === null)) return null;
  return {
    lines: lines.filter((line): line is CartLine => line !== null),
    customer: customerOf(parsed.customer),
    discount: discountOf(parsed.discount),
    note: text(parsed.note) ? parsed.note : '',
  };
}

/** Nothing worth keeping: no line, customer, discount or note. */
export function isEmptyCart(cart: OpenCart): boolean {
  return (
    cart.lines.length === 0 &&
    cart.customer === null &&
    cart.note === '' &&
    cart.discount.mode !== 'voucher' &&
    cart.discount.value === 0
  );
}

export function readOpenCart(sellerId: string): OpenCart | null {
  return parseOpenCart(readLocal(OPEN_CART_KEY), sellerId);
}

/** Keeps the cart, or removes the stored one when the cart is empty. */
export function keepOpenCart(sellerId: string, cart: OpenCart): void {
  if (sellerId === '') return;
  if (isEmptyCart(cart)) {
    removeLocal(OPEN_CART_KEY);
    return;
  }
  writeLocal(OPEN_CART_KEY, JSON.stringify({ seller_id: sellerId, ...cart }));
}
