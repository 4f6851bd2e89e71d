import { describe, expect, it } from 'vitest';
import { parseOrder, type Order } from '../orderRecord';
import {
  addressLines,
  avatarLetter,
  billingSameAsShipping,
  contactEmail,
  contactPhone,
  customerName,
  invoiceEditorPath,
  offeredActions,
  parseShippingQuote,
  payLinkWhatsappUrl,
  paymentRows,
  splitTags,
} from './orderDetailRules';

function order(fields: Record<string, unknown> = {}): Order {
  const parsed = parseOrder({ _id: 'o1', order_number: '1001', total: 500, items: [], ...fields });
  if (!parsed.ok) throw new Error(parsed.error);
  return parsed.order;
}

describe('who the buyer is', () => {
  it.each([
    [
      'the customer',
      { customer: { first_name: ' Amina ', last_name: 'Otieno' } },
      'Amina Otieno',
      'A',
    ],
    [
      'the shipping full name',
      {
        customer: { first_name: ' ' },
        shipping_address: { full_name: 'Brian Kip', first_name: 'X' },
      },
      'Brian Kip',
      'B',
    ],
    [
      'the shipping first and last name',
      { shipping_address: { first_name: 'Chao', last_name: 'Li' } },
      'Chao Li',
      'C',
    ],
    ['the billing full name', { billing_address: { full_name: 'Dama Co' } }, 'Dama Co', 'D'],
    ['the billing first name', { billing_address: { first_name: 'esther' } }, 'esther', 'E'],
    ['nobody', {}, 'Guest', 'G'],
  ])('is named from %s', (_from, fields, name, letter) => {
    expect(customerName(order(fields))).toBe(name);
    expect(avatarLetter(order(fields))).toBe(letter);
  });

  it('is reached through the customer first, then the shipping address', () => {
    const both = order({
      customer: { email: 'a@shop.test', phone: '' },
      shipping_address: { email: 'b@shop.test', phone: '0712345678' },
    });
    expect([contactEmail(both), contactPhone(both)]).toEqual(['a@shop.test', '0712345678']);
    const none = order();
    expect([contactEmail(none), contactPhone(none)]).toEqual(['', '']);
  });
});

describe('address lines', () => {
  it('joins city, state and postal code, takes the older field names, and leaves out empty parts', () => {
    expect(
      addressLines({
        address1: 'Moi Avenue 12',
        address_line_2: '',
        city: 'Nairobi',
        province: 'Nairobi County',
        zip: '00100',
        country: 'Kenya',
      }),
    ).toEqual(['Moi Avenue 12', 'Nairobi, Nairobi County, 00100', 'Kenya']);
    expect(addressLines({ city: 'Mombasa' })).toEqual(['Mombasa']);
    expect(addressLines(undefined)).toEqual([]);
  });

  it.each([
    ['no billing address', { shipping_address: { city: 'Nairobi' } }, true],
    [
      'the same lines in other fields',
      {
        shipping_address: { address_line_1: 'Moi Ave', city: 'Nairobi' },
        billing_address: { address1: 'Moi Ave', city: 'Nairobi', full_name: 'Other Name' },
      },
      true,
    ],
    [
      'another city',
      {
        shipping_address: { address_line_1: 'Moi Ave', city: 'Nairobi' },
        billing_address: { address_line_1: 'Moi Ave', city: 'Kisumu' },
      },
      false,
    ],
    ['billing only', { billing_address: { city: 'Kisumu' } }, false],
  ])('billing counts as same as shipping with %s', (_case, fields, same) => {
    expect(billingSameAsShipping(order(fields))).toBe(same);
  });
});

describe('the actions offered', () => {
  const unpaid = { payment: { status: 'pending' }, fulfillment_status: 'unfulfilled' };
  it.each([
    [
      'an open unpaid order',
      unpaid,
      { markPaid: true, fulfil: true, cancel: true, invoice: true, archive: true },
    ],
    [
      'a paid order',
      { ...unpaid, payment: { status: 'paid' } },
      { markPaid: false, invoice: false, fulfil: true },
    ],
    [
      'a cancelled unpaid order',
      { ...unpaid, status: 'cancelled' },
      { markPaid: false, fulfil: false, cancel: false, invoice: false },
    ],
    [
      'an order flagged cancelled',
      { ...unpaid, cancelled: true },
      { markPaid: false, fulfil: false, cancel: false },
    ],
    [
      'a fulfilled order',
      { ...unpaid, fulfillment_status: 'fulfilled' },
      { fulfil: false, markPaid: true },
    ],
    ['an archived order', { ...unpaid, archived: true }, { archive: false, unarchive: true }],
    ['an invoiced order', { ...unpaid, invoice_id: 'inv1' }, { invoice: false }],
    ['a refunded order', { ...unpaid, status: 'refunded' }, { invoice: false }],
    ['a failed tax receipt', { etims_sync_status: 'failed_permanent' }, { retryEtims: true }],
    ['a pending tax receipt', { etims_sync_status: 'pending' }, { retryEtims: false }],
    ['an order with a pay link', { pay_url: 'http://127.0.0.1/pay/x' }, { sendPayLink: true }],
  ])('for %s', (_case, fields, expected) => {
    expect(offeredActions(order(fields))).toMatchObject(expected);
  });

  it('opens the invoice editor with the order and its buyer, or an empty buyer', () => {
    expect(invoiceEditorPath(order({ user_id: 'u 7' }))).toBe(
      '/tools/invoices/new?prefill_order=o1&prefill_buyer=u+7',
    );
    expect(invoiceEditorPath(order())).toBe('/tools/invoices/new?prefill_order=o1&prefill_buyer=');
  });
});

describe("the seller's entries", () => {
  it('keeps only the non-empty trimmed tags', () => {
    expect(splitTags('  vip , ,wholesale,, repeat buyer ,')).toEqual([
      'vip',
      'wholesale',
      'repeat buyer',
    ]);
    expect(splitTags(' , ')).toEqual([]);
  });

  it.each([
    ['abc', null],
    ['-5', null],
    ['', null],
    ['   ', null],
    ['12abc', null],
    ['0', 0],
    [' 350.50 ', 350.5],
  ])('reads the shipping quote %j as %j', (text, amount) => {
    expect(parseShippingQuote(text)).toEqual(
      amount === null ? { ok: false } : { ok: true, amount },
    );
  });
});

describe('the pay link message', () => {
  it('goes to the shipping phone in international form with the first name and total', () => {
    const url = new URL(
      payLinkWhatsappUrl(
        order({
          total: 1250,
          pay_url: 'http://127.0.0.1:8787/pay/abc',
          shipping_address: { full_name: 'Wanjiru Kamau', phone: '0712 345 678' },
        }),
      ),
    );
    expect(url.pathname).toBe('/254712345678');
    expect(url.searchParams.get('text')).toMatch(
      /^Hi Wanjiru, your order 1001 is ready for payment\. Total: Ksh\s1,250\.00\. Pay securely here: http:\/\/127\.0\.0\.1:8787\/pay\/abc$/,
    );
  });

  it('has no number in the path when the address has no phone', () => {
    expect(new URL(payLinkWhatsappUrl(order({ pay_url: 'x' }))).pathname).toBe('/');
  });
});

describe('the payment rows', () => {
  it('shows only amounts above zero, with their details, and the subtotal from the lines when absent', () => {
    const rows = paymentRows(
      order({
        items: [
          { title: 'Tea', price: 0.1, quantity: 3 },
          { title: 'Sugar', price: 0.2, quantity: 1 },
        ],
        discount: 0,
        shipping_cost: 200,
        tax: 16,
        tax_rate: 16,
        service_fee: 5,
        service_fee_rate: 0.025,
        tip: 0,
        total: 221.5,
      }),
    );
    expect(
      rows.map((row) => [row.label, row.detail ?? '', row.amount.replace(/\s/g, ' ')]),
    ).toEqual([
      ['Subtotal', '4 items', 'Ksh 0.50'],
      ['Shipping', 'Standard', 'Ksh 200.00'],
      ['Tax', '16%', 'Ksh 16.00'],
      ['Transaction fee', '2.5%', 'Ksh 5.00'],
      ['Total', '', 'Ksh 221.50'],
    ]);
  });
});
