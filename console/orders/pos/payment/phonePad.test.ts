import { describe, expect, it } from 'vitest';
import { padDigitsOf, padDisplay, padErase, padPress, phoneReadyForPrompt } from './phonePad';

/** Presses each character of `keys` in turn on an empty pad. */
function typeOnPad(keys: string): string {
  let digits = '';
  for (let i = 0; i < keys.length; i++) digits = padPress(digits, keys.charAt(i));
  return digits;
}

describe('the kiosk phone pad', () => {
  it.each<[string, string, string]>([
    ['', '', '07XX XXX XXX'],
    ['0', '0', '0'],
    ['0712', '0712', '0712'],
    ['07123', '07123', '0712 3'],
    ['0712345', '0712345', '0712 345'],
    ['07123456', '07123456', '0712 345 6'],
    ['0712345678', '0712345678', '0712 345 678'],
    // The eleventh digit and later are refused, not shifted in.
    ['071234567899', '0712345678', '0712 345 678'],
    // Only digit keys count.
    ['07a1-2 ', '0712', '0712'],
  ])('keys %j keep %j and show %j', (keys, digits, shown) => {
    const kept = typeOnPad(keys);
    expect(kept).toBe(digits);
    expect(padDisplay(kept)).toBe(shown);
  });

  it('erases the last digit, and nothing from an empty pad', () => {
    expect(padErase('0712')).toBe('071');
    expect(padErase('')).toBe('');
  });

  it.each<[string, string]>([
    ['+254712345678', '0712345678'],
    ['254 110 123 456', '0110123456'],
    ['0712 345 678', '0712345678'],
    ['0712-345', '0712345'],
    ['+44 20 7946 0958 11', '4420794609'],
  ])('a stored phone %j goes on the pad as %j', (phone, digits) => {
    expect(padDigitsOf(phone)).toBe(digits);
  });
});

describe('phoneReadyForPrompt', () => {
  it.each<[string, boolean]>([
    ['', false],
    ['07123456', false],
    ['0712 345 6', false],
    ['712345678', true],
    ['0712 345 678', true],
    ['+254 712 345 678', true],
    ['07-12-34-56-7', true],
  ])('%j: %s', (phone, ready) => {
    expect(phoneReadyForPrompt(phone)).toBe(ready);
  });
});
