import { describe, expect, it } from 'vitest';
import {
  appendCashKey,
  cashBalance,
  deleteCashKey,
  exactCashText,
  quickAmountLabel,
  quickCashAmounts,
  typedCashCents,
} from './cashTender';

describe('quick cash amounts', () => {
  it.each([
    // net (shillings), offered (shillings)
    [730, [750, 800, 1000]],
    [750, [800, 1000, 2000]],
    [1000, [3000]],
    [49.5, [50, 100, 500]],
    [4999, [5000, 6000]],
    [0, []],
  ])('net %s offers %j', (net, offered) => {
    expect(quickCashAmounts(Math.round(net * 100))).toEqual(offered.map((amount) => amount * 100));
  });

  it('labels amounts in the en-KE number format', () => {
    expect(quickCashAmounts(123_000).map(quickAmountLabel)).toEqual(['1,250', '1,300', '1,500']);
  });
});

describe('the cash keypad', () => {
  it.each([
    ['', '5', '5'],
    ['12', '3', '123'],
    ['', '0', '0'],
    ['0', '7', '7'],
    ['', '00', '0'],
    ['5', '00', '500'],
    // "Exact" typed a decimal amount: the next key starts afresh
    ['730.50', '1', '1'],
    ['123456', '7', '1234567'],
    // an eighth character is refused, whatever the key
    ['1234567', '8', '1234567'],
    ['123456', '00', '123456'],
  ])('%j then %j gives %j', (text, key, result) => {
    expect(appendCashKey(text, key)).toBe(result);
  });

  it('keeps the first 7 of 8 typed digits', () => {
    const typed = ['1', '2', '3', '4', '5', '6', '7', '8'].reduce(appendCashKey, '');
    expect(typed).toBe('1234567');
  });

  it('deletes the last character and nothing from empty', () => {
    expect(deleteCashKey('120')).toBe('12');
    expect(deleteCashKey('')).toBe('');
  });
});

describe('cash received against the net', () => {
  it.each([
    ['', null],
    ['1000', 100_000],
    ['730.50', 73_050],
    ['abc', null],
  ])('%j reads as %s cents', (text, cents) => {
    expect(typedCashCents(text)).toBe(cents);
  });

  it.each([
    [100_000, 73_000, { kind: 'change', cents: 27_000 }],
    [73_000, 73_000, { kind: 'change', cents: 0 }],
    [50_000, 73_050, { kind: 'short', cents: 23_050 }],
  ])('%s against %s', (typed, net, balance) => {
    expect(cashBalance(typed, net)).toEqual(balance);
  });

  it('"Exact" types the net with its decimals, covers it, and the next key starts afresh', () => {
    expect(exactCashText(73_000)).toBe('730.00');
    expect(exactCashText(73_050)).toBe('730.50');
    expect(typedCashCents(exactCashText(73_050))).toBe(73_050);
    expect(appendCashKey(exactCashText(73_000), '5')).toBe('5');
  });
});
