import { describe, expect, it } from 'vitest';
import {
  createOrderTotals,
  type ShippingChoice,
  type TotalsLine,
  type TypedDiscount,
} from './createOrderTotals';

const line = (price: number, quantity: number, disc?: [TotalsLine['discType'], string]) => ({
  price,
  quantity,
  discType: disc?.[0] ?? 'amount',
  discText: disc?.[1] ?? '',
  discOpen: disc !== undefined,
});

const FREE: ShippingChoice = { kind: 'free' };

describe('createOrderTotals', () => {
  it.each<{
    name: string;
    lines: TotalsLine[];
    order: TypedDiscount | null;
    shipping: ShippingChoice;
    want: {
      subtotal: number;
      items: number;
      order: number;
      value: number;
      discount: number;
      shipping: number;
      total: number;
    };
  }>([
    {
      name: 'two 50% lines, then 10% of what is left',
      lines: [line(1000, 1, ['percent', '50']), line(500, 2, ['percent', '50'])],
      order: { mode: 'percent', text: '10' },
      shipping: FREE,
      want: {
        subtotal: 200000,
        items: 100000,
        order: 10000,
        value: 10,
        discount: 110000,
        shipping: 0,
        total: 90000,
      },
    },
    {
      name: 'a line discount larger than its line is capped at the line',
      lines: [line(100, 2, ['amount', '500']), line(50, 1)],
      order: null,
      shipping: FREE,
      want: {
        subtotal: 25000,
        items: 20000,
        order: 0,
        value: 0,
        discount: 20000,
        shipping: 0,
        total: 5000,
      },
    },
    {
      name: 'a total discount larger than the subtotal is capped, shipping still added',
      lines: [line(300, 1, ['amount', '100'])],
      order: { mode: 'amount', text: '450' },
      shipping: { kind: 'custom', text: '150' },
      want: {
        subtotal: 30000,
        items: 10000,
        order: 45000,
        value: 450,
        discount: 30000,
        shipping: 15000,
        total: 15000,
      },
    },
    {
      name: 'a negative order discount and negative shipping count as 0',
      lines: [line(200, 1)],
      order: { mode: 'amount', text: '-50' },
      shipping: { kind: 'custom', text: '-80' },
      want: {
        subtotal: 20000,
        items: 0,
        order: 0,
        value: 0,
        discount: 0,
        shipping: 0,
        total: 20000,
      },
    },
    {
      name: 'a percentage above 100 counts as 100, below 0 as 0',
      lines: [line(200, 1, ['percent', '-20']), line(100, 1)],
      order: { mode: 'percent', text: '150' },
      shipping: FREE,
      want: {
        subtotal: 30000,
        items: 0,
        order: 30000,
        value: 100,
        discount: 30000,
        shipping: 0,
        total: 0,
      },
    },
    {
      name: 'a line percentage above 100 takes the whole line only',
      lines: [line(80, 1, ['percent', '250']), line(20, 1)],
      order: null,
      shipping: FREE,
      want: {
        subtotal: 10000,
        items: 8000,
        order: 0,
        value: 0,
        discount: 8000,
        shipping: 0,
        total: 2000,
      },
    },
    {
      name: 'unreadable texts are 0 and a closed line editor carries nothing',
      lines: [
        line(99.99, 3, ['amount', 'abc']),
        { ...line(10, 1, ['amount', '5']), discOpen: false },
      ],
      order: { mode: 'amount', text: '' },
      shipping: { kind: 'custom', text: 'free?' },
      want: {
        subtotal: 30997,
        items: 0,
        order: 0,
        value: 0,
        discount: 0,
        shipping: 0,
        total: 30997,
      },
    },
    {
      name: 'cents are exact: 3 × 33.33 less 10.005% of it',
      lines: [line(33.33, 3)],
      order: { mode: 'percent', text: '10.005' },
      shipping: { kind: 'custom', text: '1,250.50' },
      want: {
        subtotal: 9999,
        items: 0,
        order: 1000,
        value: 10.005,
        discount: 1000,
        shipping: 125050,
        total: 134049,
      },
    },
  ])('$name', ({ lines, order, shipping, want }) => {
    const totals = createOrderTotals({ lines, orderDiscount: order, shipping });
    expect({
      subtotal: totals.subtotalCents,
      items: totals.itemDiscountsCents,
      order: totals.orderDiscountCents,
      value: totals.orderDiscountValue,
      discount: totals.totalDiscountCents,
      shipping: totals.shippingCents,
      total: totals.totalCents,
    }).toEqual(want);
  });

  it('counts items and discounted lines', () => {
    const totals = createOrderTotals({
      lines: [line(10, 2, ['amount', '1']), line(10, 3), line(10, 1, ['percent', '0'])],
      orderDiscount: null,
      shipping: FREE,
    });
    expect(totals.itemCount).toBe(6);
    expect(totals.discountedLines).toBe(1);
    expect(totals.lineDiscountCents).toEqual([100, 0, 0]);
  });
});
