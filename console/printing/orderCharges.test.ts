import { describe, expect, it } from 'vitest';
import {
  orderCharges,
  taxLabel,
  unexplainedAmount,
  type ChargeFields,
  type TaxSetting,
} from './orderCharges';

const VAT_16_INCLUDED: TaxSetting = { enabled: true, rate: 16, name: 'VAT', prices_include: true };
const VAT_16_ADDED: TaxSetting = { ...VAT_16_INCLUDED, prices_include: false };

const labelOf = (order: ChargeFields, setting?: unknown) => {
  const { tax } = orderCharges(order, setting);
  return tax === null ? null : taxLabel(tax, 'Tax', 'incl.');
};

describe('the tax line', () => {
  it.each<[string, ChargeFields, unknown, string | null]>([
    [
      'prices that include VAT name it with its rate',
      { subtotal: 180, tax: 24.83, total: 180 },
      VAT_16_INCLUDED,
      'VAT 16 % incl.',
    ],
    [
      'VAT on top of the prices is named without "incl."',
      { subtotal: 100, tax: 16, total: 116 },
      VAT_16_ADDED,
      'VAT 16 %',
    ],
    [
      'figures that add up as included win over a setting changed since',
      { subtotal: 180, tax: 24.83, total: 180 },
      VAT_16_ADDED,
      'VAT 16 % incl.',
    ],
    [
      'figures that add up as added win over a setting changed since',
      { subtotal: 100, tax: 16, total: 116 },
      VAT_16_INCLUDED,
      'VAT 16 %',
    ],
    [
      'figures that add up neither way follow the setting',
      { subtotal: 100, tax: 16, total: 120 },
      VAT_16_INCLUDED,
      'VAT 16 % incl.',
    ],
    [
      'the order’s own rate wins over the setting’s',
      { subtotal: 100, tax: 14, tax_rate: 14, total: 114 },
      VAT_16_ADDED,
      'VAT 14 %',
    ],
    [
      'the seller’s own name and a decimal rate',
      { subtotal: 1000, tax: 78.34, total: 1000 },
      { enabled: true, rate: 8.5, name: 'Sales tax', prices_include: true },
      'Sales tax 8.5 % incl.',
    ],
    [
      'a blank name is VAT',
      { subtotal: 100, tax: 16, total: 116 },
      { ...VAT_16_ADDED, name: '  ' },
      'VAT 16 %',
    ],
    [
      'without a rate the word is "Tax", inclusion still told by the figures',
      { subtotal: 180, tax: 24.83, total: 180 },
      undefined,
      'Tax incl.',
    ],
    [
      'a switched-off setting gives no rate',
      { subtotal: 100, tax: 16, total: 116 },
      { ...VAT_16_ADDED, enabled: false },
      'Tax',
    ],
    [
      'a setting whose fields are of the wrong type is no setting',
      { subtotal: 100, tax: 16, total: 116 },
      { enabled: 'yes', rate: '16', prices_include: 1 },
      'Tax',
    ],
    [
      'the lines’ tax stands in for an order stored without one',
      { subtotal: 180, total: 180, items: [{ tax: 16.55 }, { tax: 8.28 }, { tax: 'x' }] },
      VAT_16_INCLUDED,
      'VAT 16 % incl.',
    ],
    ['no tax, no line', { subtotal: 180, tax: 0, total: 180 }, VAT_16_INCLUDED, null],
  ])('%s', (_name, order, setting, expected) => {
    expect(labelOf(order, setting)).toBe(expected);
  });

  it('keeps the amount to the cent and decides inclusion without a subtotal from the lines', () => {
    const { tax } = orderCharges(
      { items: [{ price: 90, quantity: 2 }], tax: 24.83, total: 180 },
      VAT_16_ADDED,
    );
    expect(tax).toEqual({ amount: 24.83, included: true, rate: 16, name: 'VAT' });
  });
});

describe('the charges between subtotal and total', () => {
  it.each<[string | null, string]>([
    ['mpesa', 'mpesa_fee'],
    ['M-PESA', 'mpesa_fee'],
    ['card', 'card_fee'],
    ['cash', 'service_fee'],
    [null, 'service_fee'],
  ])('a fee paid by %j is the %s', (method, key) => {
    const payment = method === null ? undefined : { method };
    expect(orderCharges({ service_fee: 6, payment }).charges).toEqual([{ key, amount: 6 }]);
  });

  it('lists delivery, fee and tip in that order, leaves zeros out and takes a discount as money off', () => {
    expect(
      orderCharges({ tip: 30, service_fee: 0, shipping_cost: 150, discount: -20, subtotal: 270 }),
    ).toEqual({
      subtotal: 270,
      discount: 20,
      charges: [
        { key: 'delivery', amount: 150 },
        { key: 'tip', amount: 30 },
      ],
      tax: null,
      total: null,
    });
  });

  it.each<[number, number[], number | null]>([
    [96, [95], 1],
    [270, [270, -20, 20], null],
    // Binary fractions do not make a difference of a cent appear.
    [0.3, [0.1, 0.2], null],
    [90, [95], -5],
    [13374.5, [12500, -1250.5, 300, 1800, 25], null],
  ])('a total of %d after %j leaves %j unexplained', (total, printed, rest) => {
    expect(unexplainedAmount(total, printed)).toBe(rest);
  });
});
