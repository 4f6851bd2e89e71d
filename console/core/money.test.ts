import { describe, expect, it } from 'vitest';
import { roundMoney, sumCents, toCents } from './money';

describe('toCents', () => {
  it.each([
    [12.34, 1234],
    [0.125, 12],
    [0.135, 14],
    [0.145, 14],
    [0.155, 16],
    [2.675, 268],
    [-0.125, -12],
    [0.1 + 0.2, 30],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])('turns %s into %i cents, halves to the even cent', (amount, cents) => {
    expect(toCents(amount)).toBe(cents);
  });
});

describe('roundMoney', () => {
  it.each([
    [99.999, 100],
    [0.125, 0.13],
    [33.333 * 3, 100],
  ])('stores %s as %s (halves up)', (value, rounded) => {
    expect(roundMoney(value)).toBe(rounded);
  });
});

describe('sumCents', () => {
  it('adds the finite numbers only', () => {
    expect(sumCents([100, '5', Number.NaN, 250, null])).toBe(350);
  });
});
