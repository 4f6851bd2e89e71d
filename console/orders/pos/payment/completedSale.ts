/**
 * What the completed-sale page needs beyond the sale result: the sale as the cart held it
 * when it was paid (the cart may change under a kiosk's idle reset), turned into the
 * receipt routine's inputs.
 */
import { isRecord } from '../../../core/json';
import type { Row } from '../../../core/tables/rows';
import { taxSettingOf } from '../../../printing/orderCharges';
import type { CompletedSale } from '../../../printing/receiptPrint';
import type { ReceiptOrder, ReceiptStore } from '../../../printing/receiptTypes';
import type { CartLine } from '../cart';
import type { SaleCustomer } from '../saleOrder';
import type { SaleResult } from './saleResult';

export interface PaidSale {
  result: SaleResult;
  lines: readonly CartLine[];
  customer: SaleCustomer | null;
  subtotalCents: number;
  discountCents: number;
  note: string;
  /** Cash the customer handed over, in cents; null for other tenders. */
  tenderedCents: number | null;
  /** Cash handed back, in cents; null for other tenders. */
  changeCents: number | null;
  /** Who was at the till, as the receipt names them; empty when unknown. */
  cashier: string;
  /** The till was offline when the sale was recorded. */
  offline: boolean;
}

/**
 * The sale's row in the local `orders` table. A sale recorded through the outbox comes
 * back from the backend under a new `_id`, so the row is also found by its client id.
 */
export function saleRowOf(rows: readonly unknown[], result: SaleResult): Row | null {
  const byId = rows.find((row): row is Row => isRecord(row) && row._id === result.orderId);
  if (byId !== undefined || result.clientUuid === '') return byId ?? null;
  return (
    rows.find((row): row is Row => isRecord(row) && row.client_uuid === result.clientUuid) ?? null
  );
}

/** The order number to show: the synced row's once it is there, else the result's. */
export function shownOrderNumber(result: SaleResult, row: unknown): string {
  if (isRecord(row) && typeof row.order_number === 'string' && row.order_number !== '') {
    return row.order_number;
  }
  return result.orderNumber;
}

export function completedSaleForReceipt(paid: PaidSale): CompletedSale {
  const { result } = paid;
  return {
    orderId: result.orderId,
    orderNumber: result.orderNumber,
    clientUuid: result.clientUuid,
    total: result.total,
    subtotal: paid.subtotalCents / 100,
    discount: paid.discountCents / 100,
    lines: paid.lines.map((line) => ({
      title: line.title,
      variant_name: line.variant_name,
      quantity: line.quantity,
      price: line.price,
    })),
    customer: paid.customer === null ? null : { name: paid.customer.name },
    tender: result.tender,
    mpesaReceipt: result.mpesaReceipt,
    note: paid.note,
    tendered: paid.tenderedCents === null ? null : paid.tenderedCents / 100,
    change: paid.changeCents === null ? null : paid.changeCents / 100,
    cashier: paid.cashier === '' ? null : paid.cashier,
  };
}

function textField(record: Readonly<Record<string, unknown>>, key: string): string | null {
  const value = record[key];
  return typeof value === 'string' ? value : null;
}

/** The seller record's fields that head a receipt. */
export function receiptStoreOf(seller: unknown): ReceiptStore | null {
  if (!isRecord(seller)) return null;
  return {
    store_name: textField(seller, 'store_name'),
    phone: textField(seller, 'phone'),
    business_email: textField(seller, 'business_email'),
    tax_id: textField(seller, 'tax_id'),
    currency: textField(seller, 'currency'),
    tax: taxSettingOf(seller.tax),
  };
}

/** The synced row of the sale as the receipt reads it; rows are the backend's JSON. */
export function receiptOrderOf(row: unknown): ReceiptOrder | null {
  return isRecord(row) ? row : null;
}
