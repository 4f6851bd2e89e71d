import { describe, expect, it } from 'vitest';
import { whatsappChatUrl, whatsappNumber } from './whatsappLink';

describe('whatsappNumber', () => {
  it.each([
    ['0712 345 678', '254712345678'],
    ['+254 712 345 678', '254712345678'],
    ['254712345678', '254712345678'],
    ['(0712) 345-678', '254712345678'],
    ['+44 20 7946 0958', '442079460958'],
    ['', ''],
    [undefined, ''],
  ])('%s → %s', (phone, expected) => {
    expect(whatsappNumber(phone)).toBe(expected);
  });
});

describe('whatsappChatUrl', () => {
  it('encodes the message and puts the number in the path', () => {
    expect(whatsappChatUrl('0712345678', 'Hi Amina, pay here: https://x.test/p?a=1&b=2')).toBe(
      'https://wa.me/254712345678?text=Hi%20Amina%2C%20pay%20here%3A%20https%3A%2F%2Fx.test%2Fp%3Fa%3D1%26b%3D2',
    );
  });

  it('leaves the path empty without a number', () => {
    expect(whatsappChatUrl('', 'Hi')).toBe('https://wa.me/?text=Hi');
  });
});
