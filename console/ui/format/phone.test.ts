import { describe, expect, it } from 'vitest';
import { normalizeKenyanPhone, parseKenyanPhone, sanitizePhoneInput } from './phone';

describe('parseKenyanPhone', () => {
  it.each([
    ['0712345678', '+254712345678'],
    ['0712 345 678', '+254712345678'],
    ['  0712-345-678 ', '+254712345678'],
    ['0110 123 456', '+254110123456'],
    ['+254712345678', '+254712345678'],
    ['+254 712 345 678', '+254712345678'],
    ['254712345678', '+254712345678'],
    ['254 110 123 456', '+254110123456'],
    ['+254 0712 345 678', '+254712345678'],
  ])('reads %j as %s', (text, e164) => {
    expect(normalizeKenyanPhone(text)).toBe(e164);
  });

  it.each([
    ['', 'empty'],
    ['   ', 'empty'],
    ['071234567', 'invalid'], // one digit short
    ['07123456789', 'invalid'], // one digit long
    ['0812345678', 'invalid'], // not a mobile range
    ['712345678', 'invalid'], // no trunk zero or country code
    ['+255712345678', 'invalid'], // Tanzania
    ['0712 34S 678', 'invalid'],
    ['00712345678', 'invalid'],
  ])('refuses %j', (text, error) => {
    expect(parseKenyanPhone(text)).toEqual({ ok: false, error });
  });

  it('gives the national and international display forms', () => {
    expect(parseKenyanPhone('254110123456')).toEqual({
      ok: true,
      e164: '+254110123456',
      national: '0110 123 456',
      international: '+254 110 123 456',
    });
  });
});

describe('sanitizePhoneInput', () => {
  it.each([
    ['0712abc345', '0712345'],
    ['+254 712', '+254 712'],
    ['++254', '+254'],
    ['25+4', '254'],
    ['(0712) 345', '0712 345'],
  ])('%j becomes %j', (text, expected) => {
    expect(sanitizePhoneInput(text)).toBe(expected);
  });
});
