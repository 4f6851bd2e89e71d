import { describe, expect, it } from 'vitest';
import {
  formatAmount,
  formatAmountForEditing,
  formatMoney,
  fromCents,
  parseMoney,
  sanitizeMoneyInput,
  toCents,
} from './money';

describe('parseMoney', () => {
  it.each([
    ['0', 0],
    ['12', 1200],
    ['12.5', 1250],
    ['12.05', 1205],
    ['.5', 50],
    ['5.', 500],
    ['1,234.50', 123450],
    ['  Ksh 1,234,567.89 ', 123456789],
    ['KES 20', 2000],
    ['kshs. 7', 700],
    ['007.10', 710],
    ['99,999,999,999.99', 9_999_999_999_999],
  ])('reads %j as %i cents', (text, cents) => {
    expect(parseMoney(text)).toEqual({ ok: true, cents });
  });

  it.each([
    ['', 'empty'],
    ['  ', 'empty'],
    ['Ksh', 'empty'],
    ['.', 'invalid'],
    ['abc', 'invalid'],
    ['1.2.3', 'invalid'],
    // A decimal comma would be 100 times the intended amount: refuse it.
    ['1,50', 'invalid'],
    ['12,34,567', 'invalid'],
    ['1 000', 'invalid'],
    ['12.345', 'too-precise'],
    ['100,000,000,000', 'too-large'],
    ['-5', 'negative'],
  ])('refuses %j (%s)', (text, error) => {
    expect(parseMoney(text)).toEqual({ ok: false, error });
  });

  it('reads negative amounts only when allowed, and never yields minus zero', () => {
    expect(parseMoney('-Ksh 1,000.25', { allowNegative: true })).toEqual({
      ok: true,
      cents: -100025,
    });
    // "-0.00" is zero, not a refused negative, and must not carry a minus sign into totals.
    const zero = parseMoney('-0.00');
    expect(zero.ok && Object.is(zero.cents, 0)).toBe(true);
  });
});

describe('toCents / fromCents', () => {
  it.each([
    [0.1 + 0.2, 30],
    [19.99, 1999],
    [1.005, 101],
    [0.29, 29],
    [-12.345, -1235],
    [123456789.12, 12345678912],
    [-0.001, 0],
  ])('decimal %d is %i cents', (value, cents) => {
    expect(toCents(value, 'decimal')).toBe(cents);
  });

  it('round-trips every cent value through the decimal unit without noise', () => {
    const noisy: number[] = [];
    for (let cents = -1000; cents <= 1_000_000; cents += 7) {
      const decimal = fromCents(cents, 'decimal');
      if (toCents(decimal, 'decimal') !== cents || !/^-?\d+(\.\d{1,2})?$/.test(String(decimal))) {
        noisy.push(cents);
      }
    }
    expect(noisy).toEqual([]);
  });

  it('keeps cents as whole numbers and refuses non-numbers', () => {
    expect(toCents(1250, 'cents')).toBe(1250);
    expect(fromCents(1250, 'cents')).toBe(1250);
    expect(() => toCents(Number.NaN, 'decimal')).toThrow(RangeError);
  });
});

describe('formatting', () => {
  it.each([
    [0, '0.00', 'KES 0.00', '0'],
    [5, '0.05', 'KES 0.05', '0.05'],
    [123450, '1,234.50', 'KES 1,234.50', '1234.50'],
    [100000000, '1,000,000.00', 'KES 1,000,000.00', '1000000'],
    [-2000, '-20.00', '-KES 20.00', '-20'],
  ])('%i cents', (cents, amount, money, editing) => {
    expect(formatAmount(cents)).toBe(amount);
    expect(formatMoney(cents)).toBe(money);
    expect(formatAmountForEditing(cents)).toBe(editing);
  });

  it('uses the Ksh prefix when asked', () => {
    expect(formatMoney(-150, 'Ksh')).toBe('-Ksh 1.50');
  });

  it('formats what it parses back to the same cents', () => {
    for (const cents of [0, 1, 99, 100, 101, 999999, 123456789, 9_999_999_999_999]) {
      expect(parseMoney(formatMoney(cents))).toEqual({ ok: true, cents });
      expect(parseMoney(formatAmountForEditing(cents))).toEqual({ ok: true, cents });
    }
  });
});

describe('sanitizeMoneyInput', () => {
  it.each([
    ['12a3', false, '123'],
    ['Ksh 1,200', false, '1,200'],
    ['1.239', false, '1.23'],
    ['1.2.3', false, '1.23'],
    ['-40', false, '40'],
    ['-40', true, '-40'],
    ['4-0', true, '40'],
  ])('%j (negatives %s) becomes %j', (text, allowNegative, expected) => {
    expect(sanitizeMoneyInput(text, allowNegative)).toBe(expected);
  });
});
