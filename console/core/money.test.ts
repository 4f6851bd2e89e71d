import { describe, expect, it } from 'vitest';
import {
  centsToDecimal,
  formatKES,
  formatPrice,
  isCents,
  parseInput,
  roundMoney,
  sumCents,
  toCents,
} from './money';

describe('toCents', () => {
  it.each([
    [12.34, 1234],
    [0.125, 12],
    [0.135, 14],
    [0.145, 14],
    [0.155, 16],
    [2.675, 268],
    [-0.125, -12],
    // Decimal halves that binary floats hold just below or above the half.
    [1.005, 100],
    [1.015, 102],
    [1.025, 102],
    [0.005, 0],
    [0.015, 2],
    [-1.005, -100],
    [-2.675, -268],
    [-0.5, -50],
    // Not a half: ordinary rounding.
    [1.004999, 100],
    [1.0051, 101],
    [-1.0051, -101],
    [1234567.891, 123456789],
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

describe('parseInput', () => {
  it.each([
    ['1,250.50', 125050],
    ['Ksh 99.5', 9950],
    ['-12.345', -1234],
    ['  7 ', 700],
    ['', 0],
    ['abc', 0],
    ['1.2.3', 0],
    ['--5', 0],
  ])('reads %j as %i cents', (text, cents) => {
    expect(parseInput(text)).toBe(cents);
  });
});

describe('centsToDecimal', () => {
  it.each([
    [125050, '1250.50'],
    [5, '0.05'],
    [-5, '-0.05'],
    [-120000, '-1200.00'],
    [0, '0.00'],
    [Number.NaN, '0.00'],
  ])('writes %i cents as %s', (cents, text) => {
    expect(centsToDecimal(cents)).toBe(text);
  });
});

const NBSP = '\u00a0';

describe('formatKES', () => {
  it.each([
    ['whole shillings without decimals', 125000, {}, `Ksh${NBSP}1,250`],
    ['cents with two decimals', 9950, {}, `Ksh${NBSP}99.50`],
    ['a negative amount', -300, {}, `-Ksh${NBSP}3`],
    ['not a number as 0', Number.NaN, {}, `Ksh${NBSP}0`],
    ['infinity as 0', Number.POSITIVE_INFINITY, {}, `Ksh${NBSP}0`],
    ['a plus before a positive amount', 500, { showPositiveSign: true }, `+Ksh${NBSP}5`],
    ['no plus before zero', 0, { showPositiveSign: true }, `Ksh${NBSP}0`],
    ['no plus before a negative amount', -500, { showPositiveSign: true }, `-Ksh${NBSP}5`],
    ['another currency', 1250, { currency: 'USD' }, 'US$12.50'],
    ['fixed decimals', 125000, { minimumFractionDigits: 2 }, `Ksh${NBSP}1,250.00`],
    ['fewer decimals than cents', 9950, { maximumFractionDigits: 0 }, `Ksh${NBSP}100`],
    ['a currency text that is no code', 1250, { currency: 'shillings' }, 'shillings 12.50'],
  ])('formats %s', (_case, cents, options, text) => {
    expect(formatKES(cents, options)).toBe(text);
  });
});

describe('formatPrice', () => {
  it.each([
    [1250, undefined, `Ksh${NBSP}1,250`],
    [99.5, undefined, `Ksh${NBSP}99.50`],
    [1.005, undefined, `Ksh${NBSP}1`],
    [2.675, 'KES', `Ksh${NBSP}2.68`],
    [0.1 + 0.2, 'KES', `Ksh${NBSP}0.30`],
  ])('formats %s %s as %s', (amount, currency, text) => {
    expect(formatPrice(amount, currency)).toBe(text);
  });
});

describe('isCents', () => {
  it.each([
    [100, true],
    [-3, true],
    [1.5, false],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
    ['100', false],
  ])('%s is cents: %s', (value, expected) => {
    expect(isCents(value)).toBe(expected);
  });
});
