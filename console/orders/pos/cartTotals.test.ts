import { describe, expect, it } from 'vitest';
import type { CartLine } from './cart';
import {
  cardFeeFor,
  cartTotals,
  mpesaFeeFor,
  NO_DISCOUNT,
  resolveDiscount,
  type CartDiscount,
} from './cartTotals';
import { fmtMoney } from './fmtMoney';
import { cartLine as line } from './cartLineFixture';

describe('resolveDiscount', () => {
  it.each<[string, CartDiscount | null, number, number]>([
    ['no discount', null, 10_000, 0],
    ['NO_DISCOUNT', NO_DISCOUNT, 10_000, 0],
    ['an amount', { mode: 'amount', value: 50 }, 10_000, 5_000],
    ['an amount with cents', { mode: 'amount', value: 12.5 }, 10_000, 1_250],
    ['a negative amount', { mode: 'amount', value: -5 }, 10_000, 0],
    ['an unreadable amount', { mode: 'amount', value: Number.NaN }, 10_000, 0],
    ['an amount equal to the subtotal', { mode: 'amount', value: 100 }, 10_000, 10_000],
    ['an amount above the subtotal', { mode: 'amount', value: 100.01 }, 10_000, 10_000],
    ['any discount on a subtotal of 0', { mode: 'amount', value: 5 }, 0, 0],
    ['10 percent', { mode: 'percent', value: 10 }, 100_000, 10_000],
    ['100 percent', { mode: 'percent', value: 100 }, 12_345, 12_345],
    ['150 percent, treated as 100', { mode: 'percent', value: 150 }, 12_345, 12_345],
    ['a negative percent', { mode: 'percent', value: -10 }, 12_345, 0],
    ['an unreadable percent', { mode: 'percent', value: Number.NaN }, 12_345, 0],
    ['1% of Ksh 14.50 (14.5 cents rounds up)', { mode: 'percent', value: 1 }, 1_450, 15],
    ['1% of Ksh 14.49 (14.49 cents rounds down)', { mode: 'percent', value: 1 }, 1_449, 14],
    ['50% of Ksh 0.29 (0.29 × 50 is 14.4999… in binary)', { mode: 'percent', value: 50 }, 29, 15],
    ['4.35% of Ksh 30 (130.4999… cents in binary)', { mode: 'percent', value: 4.35 }, 3_000, 131],
    ['33.3% of Ksh 15 (499.4999… cents in binary)', { mode: 'percent', value: 33.3 }, 1_500, 500],
    ['a voucher', { mode: 'voucher', code: 'SAVE20', amount: 20 }, 10_000, 2_000],
    ['a voucher above the subtotal', { mode: 'voucher', code: 'BIG', amount: 500 }, 10_000, 10_000],
    ['a negative voucher', { mode: 'voucher', code: 'ODD', amount: -1 }, 10_000, 0],
  ])('%s', (_case, discount, subtotalCents, discountCents) => {
    expect(resolveDiscount(discount, subtotalCents)).toBe(discountCents);
  });
});

describe('cartTotals', () => {
  it.each<[string, CartLine[], CartDiscount | null, object]>([
    [
      'an empty cart',
      [],
      null,
      { itemCount: 0, subtotalCents: 0, discountCents: 0, totalCents: 0 },
    ],
    [
      'prices whose float sum is noisy (0.1 + 0.2)',
      [line('a', 0.1, 1), line('b', 0.2, 1)],
      null,
      { itemCount: 2, subtotalCents: 30, totalCents: 30 },
    ],
    [
      'a price with more than two decimals, rounded per line as the order stores it',
      [line('a', 33.333, 3)],
      null,
      { itemCount: 3, subtotalCents: 10_000, totalCents: 10_000 },
    ],
    [
      'a discount above the subtotal (total stays 0)',
      [line('a', 99.5, 2)],
      { mode: 'amount', value: 500 },
      { subtotalCents: 19_900, discountCents: 19_900, totalCents: 0 },
    ],
    [
      'a percent discount with half a cent',
      [line('a', 7.25, 2)],
      { mode: 'percent', value: 1 },
      { subtotalCents: 1_450, discountCents: 15, totalCents: 1_435 },
    ],
  ])('adds up %s', (_case, lines, discount, expected) => {
    expect(cartTotals(lines, discount)).toMatchObject(expected);
  });
});

describe('fees', () => {
  it.each([
    // amount (cents), M-Pesa fee, card fee at 3.9%, in cents of whole shillings
    [0, 0, 0],
    [-500, 0, 0],
    [10_000, 200, 400], // 1.5 rounds up to 2, 3.9 to 4
    [3_333, 0, 100], // 0.49995 stays 0; 1.29987 gives 1
    [3_334, 100, 100], // 0.5001 gives 1
    [1_282, 0, 0], // card 0.49998
    [1_283, 0, 100], // card 0.50037
    [50_000, 800, 2_000], // 7.5 and 19.5 round up
  ])('on %i cents: M-Pesa %i, card %i', (amount, mpesa, card) => {
    expect(mpesaFeeFor(amount, true)).toBe(mpesa);
    expect(cardFeeFor(amount, true, 0.039)).toBe(card);
  });

  it('charges no fee when the seller absorbs fees or the rate is none', () => {
    expect(mpesaFeeFor(10_000, false)).toBe(0);
    expect(cardFeeFor(10_000, false, 0.029)).toBe(0);
    expect(cardFeeFor(10_000, true, 0.029)).toBe(300);
    expect(cardFeeFor(10_000, true, 0)).toBe(0);
    expect(cardFeeFor(10_000, true, Number.NaN)).toBe(0);
  });
});

describe('fmtMoney', () => {
  it.each([
    [125_000, 'Ksh 1,250'],
    [9_950, 'Ksh 99.50'],
    [5, 'Ksh 0.05'],
    [0, 'Ksh 0'],
    [123_456_789, 'Ksh 1,234,567.89'],
    [-9_950, '-Ksh 99.50'],
    [Number.NaN, 'Ksh 0'],
  ])('shows %s cents as %j, with a plain blank after Ksh', (cents, text) => {
    expect(fmtMoney(cents)).toBe(text);
  });
});
