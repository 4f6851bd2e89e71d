import { describe, expect, it } from 'vitest';
import { buildOfflineOrder } from '../../core/outbox/offlineOrder';
import type { CartLine } from './cart';
import { cartTotals, type CartDiscount } from './cartTotals';
import { offlineOrderInput, type CounterSale } from './saleOrder';

function line(key: string, price: number, quantity: number, variantId: string | null = null) {
  return {
    key: variantId === null ? key : `${key}::${variantId}`,
    product_id: key,
    title: `Item ${key}`,
    variant_id: variantId,
    variant_name: variantId === null ? '' : `Variant ${variantId}`,
    image: null,
    price,
    quantity,
  } satisfies CartLine;
}

function sale(lines: CartLine[], discount: CartDiscount | null = null): CounterSale {
  return {
    sellerId: 'seller-1',
    lines,
    customer: null,
    discount,
    note: '',
    paymentMethod: 'cash',
    branch: null,
  };
}

/** The order row the outbox would queue for the sale, with fixed ids and time. */
function recorded(counterSale: CounterSale) {
  const input = offlineOrderInput(counterSale);
  return buildOfflineOrder(
    input,
    {
      clientUuid: 'c0ffee00-0000-4000-8000-000000000000',
      orderId: 'a'.repeat(24),
      itemIds: input.items.map((_item, index) => String(index).padStart(24, '0')),
    },
    '2025-03-04T09:00:00.000Z',
  );
}

describe('offlineOrderInput', () => {
  it.each<[string, CounterSale]>([
    ['no discount', sale([line('a', 210, 2), line('b', 99.5, 1)])],
    ['noisy float prices', sale([line('a', 0.1, 1), line('b', 0.2, 1)])],
    ['a price with three decimals', sale([line('a', 33.333, 3), line('b', 33.333, 1)])],
    ['an amount discount', sale([line('a', 210, 2)], { mode: 'amount', value: 20.5 })],
    ['a half-cent percent discount', sale([line('a', 7.25, 2)], { mode: 'percent', value: 1 })],
    ['a binary-noisy percent discount', sale([line('a', 15, 2)], { mode: 'percent', value: 4.35 })],
    ['a percent above 100', sale([line('a', 15, 1)], { mode: 'percent', value: 150 })],
    ['a discount above the subtotal', sale([line('a', 15, 1)], { mode: 'amount', value: 40 })],
    ['a voucher', sale([line('a', 15, 1)], { mode: 'voucher', code: 'SAVE5', amount: 5 })],
  ])('records the totals the till showed: %s', (_case, counterSale) => {
    const totals = cartTotals(counterSale.lines, counterSale.discount);
    const order = recorded(counterSale);
    expect({
      subtotal: Math.round(order.subtotal * 100),
      discount: Math.round(order.discount * 100),
      total: Math.round(order.total * 100),
      items: order.item_count,
    }).toEqual({
      subtotal: totals.subtotalCents,
      discount: totals.discountCents,
      total: totals.totalCents,
      items: totals.itemCount,
    });
  });

  it.each<[string, CartDiscount | null, { discountType: string; discountValue: number }]>([
    ['no discount', null, { discountType: 'amount', discountValue: 0 }],
    ['an amount', { mode: 'amount', value: 20 }, { discountType: 'amount', discountValue: 20 }],
    [
      'an amount above the subtotal (the resolved amount)',
      { mode: 'amount', value: 900 },
      { discountType: 'amount', discountValue: 420 },
    ],
    [
      'a percent (the clamped percentage)',
      { mode: 'percent', value: 150 },
      { discountType: 'percentage', discountValue: 100 },
    ],
    [
      'a voucher (as an amount)',
      { mode: 'voucher', code: 'SAVE5', amount: 5 },
      { discountType: 'amount', discountValue: 5 },
    ],
  ])('describes %s', (_case, discount, expected) => {
    expect(offlineOrderInput(sale([line('a', 210, 2)], discount))).toMatchObject(expected);
  });

  it('carries lines, customer, note, tender and branch, and no service fee', () => {
    const input = offlineOrderInput({
      sellerId: 'seller-1',
      lines: [line('flour', 210, 2), { ...line('cap', 450, 1, 'red'), image: 'https://img/cap' }],
      customer: { _id: 'cust-1', name: 'Wanjiru', phone: '0712345678', kra_pin: 'P051234567X' },
      discount: null,
      note: 'Deliver later',
      paymentMethod: 'mpesa',
      branch: { id: 'loc-1', name: 'Westlands' },
    });
    expect(input).toEqual({
      sellerId: 'seller-1',
      items: [
        { product_id: 'flour', title: 'Item flour', variant_name: '', price: 210, quantity: 2 },
        {
          product_id: 'cap',
          title: 'Item cap',
          variant_id: 'red',
          variant_name: 'Variant red',
          image: 'https://img/cap',
          price: 450,
          quantity: 1,
        },
      ],
      customer: { id: 'cust-1', name: 'Wanjiru', phone: '0712345678' },
      discountAmount: 0,
      discountType: 'amount',
      discountValue: 0,
      serviceFeeAmount: 0,
      serviceFeeRate: 0,
      notes: 'Deliver later',
      paymentMethod: 'mpesa',
      locationId: 'loc-1',
      locationName: 'Westlands',
    });
  });

  it.each([
    ['M-Pesa with its code', 'mpesa', 'SBK7XYZ123', { mpesaReceipt: 'SBK7XYZ123' }],
    ['M-Pesa without one', 'mpesa', null, {}],
    ['cash, whatever was typed', 'cash', 'SBK7XYZ123', {}],
  ] as const)('carries the SMS code of %s', (_case, paymentMethod, mpesaReceipt, expected) => {
    const input = offlineOrderInput({ ...sale([line('a', 210, 1)]), paymentMethod, mpesaReceipt });
    expect(input.mpesaReceipt).toBe('mpesaReceipt' in expected ? expected.mpesaReceipt : undefined);
  });

  it('refuses an empty cart', () => {
    expect(() => offlineOrderInput(sale([]))).toThrow('Cannot record a sale with an empty cart');
  });
});
