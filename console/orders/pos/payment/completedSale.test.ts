import { describe, expect, it } from 'vitest';
import { saleReceiptOrder } from '../../../printing/receiptPrint';
import type { CartLine } from '../cart';
import {
  completedSaleForReceipt,
  saleRowOf,
  shownOrderNumber,
  type PaidSale,
} from './completedSale';
import type { SaleResult } from './saleResult';

const result: SaleResult = {
  clientUuid: 'u-1',
  orderId: 'o1',
  orderNumber: 'OFF-0MXORV',
  receiptUrl: 'http://127.0.0.1:8787/r/u-1',
  total: 1350.5,
  tender: 'cash',
  mpesaReceipt: null,
  mpesaConfirmed: false,
};

const line = (title: string, price: number, quantity: number): CartLine => ({
  key: title,
  product_id: title,
  title,
  variant_id: null,
  variant_name: '',
  image: null,
  price,
  quantity,
});

describe('the order number on the completed sale', () => {
  it.each([
    ['no synced row yet', null, 'OFF-0MXORV'],
    ['the row as queued', { _id: 'o1', order_number: 'OFF-0MXORV' }, 'OFF-0MXORV'],
    ['the row after sync', { _id: 'o1', order_number: '#1092' }, '#1092'],
    ['a row without a number', { _id: 'o1', order_number: '' }, 'OFF-0MXORV'],
  ])('%s', (_case, row, shown) => {
    expect(shownOrderNumber(result, row)).toBe(shown);
  });
});

describe('the row of the completed sale', () => {
  const queued = { _id: 'o1', client_uuid: 'u-1', order_number: 'OFF-0MXORV' };
  const recorded = { _id: 'srv-9', client_uuid: 'u-1', order_number: '1004' };
  it.each([
    ['the queued row, by its id', [queued], queued],
    ["the backend's copy under its new id, by the client id", [recorded], recorded],
    ['none while neither is there', [{ _id: 'o2', client_uuid: 'u-2' }], null],
  ])('finds %s', (_case, rows, found) => {
    expect(saleRowOf(rows, result)).toEqual(found);
  });

  it('matches nothing by an empty client id (sales the backend recorded directly)', () => {
    const direct = { ...result, clientUuid: '', orderId: 'o9' };
    expect(saleRowOf([{ _id: 'o1', client_uuid: '' }], direct)).toBeNull();
  });
});

describe('the receipt of a paid sale', () => {
  it('prints shillings from the cart held in cents, with no fee invented', () => {
    const paid: PaidSale = {
      result,
      lines: [line('Sukuma wiki bunch', 30, 2), line('Unga 2kg', 1_310.5, 1)],
      customer: { name: 'Amina Otieno' },
      subtotalCents: 137_050,
      discountCents: 2_000,
      note: 'Deliver at 5',
      tenderedCents: 150_000,
      changeCents: 14_950,
      cashier: 'Grace Wanjiku',
      offline: false,
    };
    const order = saleReceiptOrder(completedSaleForReceipt(paid), { store_name: 'Duka' }, null);
    expect(order).toMatchObject({
      _id: 'o1',
      subtotal: 1370.5,
      discount: 20,
      service_fee: 0,
      total: 1350.5,
      payment: { status: 'paid', method: 'cash' },
      client_uuid: 'u-1',
      notes: 'Deliver at 5',
      customer: { first_name: 'Amina Otieno' },
      cash_tendered: 1500,
      change_due: 149.5,
      cashier_name: 'Grace Wanjiku',
    });
    expect(order.items).toEqual([
      { title: 'Sukuma wiki bunch', variant_title: '', quantity: 2, price: 30 },
      { title: 'Unga 2kg', variant_title: '', quantity: 1, price: 1310.5 },
    ]);
  });
});
