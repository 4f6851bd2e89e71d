/**
 * The parts of an order and of the seller record that a receipt prints. Every field is
 * optional because server orders, synced rows and locally built sales all fill them
 * differently; the receipt prints what is there.
 */

import type { TaxSetting } from './orderCharges';

type Maybe<T> = T | null | undefined;

export interface ReceiptItem {
  title?: Maybe<string>;
  quantity?: Maybe<number>;
  price?: Maybe<number>;
  variant_title?: Maybe<string>;
  variant_name?: Maybe<string>;
  /** The line's share of the order's tax, in shillings. */
  tax?: Maybe<number>;
}

export interface ReceiptOrder {
  _id?: Maybe<string>;
  order_number?: Maybe<string | number>;
  currency?: Maybe<string>;
  created_at?: Maybe<string>;
  customer?: Maybe<{ first_name?: Maybe<string>; last_name?: Maybe<string> }>;
  shipping_address?: Maybe<{ full_name?: Maybe<string> }>;
  payment?: Maybe<{
    method?: Maybe<string>;
    status?: Maybe<string>;
    /** The M-Pesa confirmation code of the payment. */
    mpesa_receipt?: Maybe<string>;
  }>;
  items?: Maybe<readonly ReceiptItem[]>;
  subtotal?: Maybe<number>;
  discount?: Maybe<number>;
  shipping_cost?: Maybe<number>;
  tax?: Maybe<number>;
  /** The tax's percentage when the order was placed. */
  tax_rate?: Maybe<number>;
  service_fee?: Maybe<number>;
  tip?: Maybe<number>;
  total?: Maybe<number>;
  etims_qr_url?: Maybe<string>;
  etims_cu_number?: Maybe<string>;
  etims_sync_status?: Maybe<string>;
  client_uuid?: Maybe<string>;
  notes?: Maybe<string>;
  /** Cash the customer handed over, in shillings; only a till's own cash sale has it. */
  cash_tendered?: Maybe<number>;
  /** Cash handed back, in shillings. */
  change_due?: Maybe<number>;
  /** Who served the customer: the signed-in user's display name. */
  cashier_name?: Maybe<string>;
}

/** The seller record's fields that head a receipt. */
export interface ReceiptStore {
  store_name?: Maybe<string>;
  phone?: Maybe<string>;
  business_email?: Maybe<string>;
  tax_id?: Maybe<string>;
  currency?: Maybe<string>;
  /** The seller profile's tax setting: names the tax and its rate on the receipt. */
  tax?: Maybe<TaxSetting>;
}

export type PaperWidth = 58 | 80;

export interface ReceiptOptions {
  /** 58 or 80 mm; anything else prints as 80 mm. */
  paperWidth?: Maybe<number>;
  openDrawer?: boolean;
  /** Printed as the QR code when the order has no eTIMS verification link yet. */
  fallbackQrUrl?: Maybe<string>;
  merchantCopy?: boolean;
  /** A receipt printed again for a past sale: marked as a copy, and no drawer kick. */
  copy?: boolean;
}

/** The order's items; a stored order whose item list is not a list has none. */
export function orderItems(order: ReceiptOrder): readonly ReceiptItem[] {
  const items: unknown = order.items;
  return Array.isArray(items) ? (items as readonly ReceiptItem[]) : [];
}

/** A text that is there and not empty. */
export function present(text: Maybe<string>): text is string {
  return typeof text === 'string' && text !== '';
}
