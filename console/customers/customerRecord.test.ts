import { describe, expect, it } from 'vitest';
import {
  addressLine,
  checkKraPin,
  customerLocation,
  defaultAddress,
  displayName,
  formatSpentCents,
  initials,
  isSubscribed,
  parseCustomerList,
} from './customerRecord';

describe('derived values', () => {
  it.each([
    [{ first_name: ' Wanjiru ', last_name: 'Kamau' }, 'Wanjiru Kamau', 'WK'],
    [{ first_name: '', last_name: '', email: 'baraka@duka.co.ke' }, 'baraka@duka.co.ke', 'B'],
    [{}, 'Unnamed', 'U'],
  ])('%j is shown as "%s" with initials %s', (row, name, letters) => {
    expect(displayName(row)).toBe(name);
    expect(initials(displayName(row))).toBe(letters);
  });

  it('has "?" for initials without words', () => {
    expect(initials('  ')).toBe('?');
  });

  it.each([
    [
      'consent false wins over the older flag',
      { marketing_consent: { email: false }, marketing_opt_in: true },
      false,
    ],
    ['the older flag without consent', { marketing_opt_in: true }, true],
    [
      'consent without an email field falls back',
      { marketing_consent: { sms: true }, marketing_opt_in: true },
      true,
    ],
    ['nothing', {}, false],
  ])('subscription: %s', (_case, row, subscribed) => {
    expect(isSubscribed(row)).toBe(subscribed);
  });
});

describe('addresses', () => {
  const addresses = [
    { _id: 'a1', address_line_1: 'Kawangware estate', city: 'Nairobi', country: 'Kenya' },
    {
      _id: 'a2',
      address_line_1: 'Moi Avenue',
      address_line_2: 'Floor 2',
      city: 'Mombasa',
      state: '',
      country: 'Kenya',
    },
  ];

  it.each([
    ['default_address names one', { addresses, default_address: 'a2' }, 'Mombasa, Kenya'],
    ['the first without a default', { addresses }, 'Nairobi, Kenya'],
    [
      'an unknown default falls back to the first',
      { addresses, default_address: 'zz' },
      'Nairobi, Kenya',
    ],
    ['no address', {}, '—'],
  ])('location when %s', (_case, row, location) => {
    expect(customerLocation(row)).toBe(location);
  });

  it('joins the non-empty parts of an address line', () => {
    expect(addressLine(defaultAddress({ addresses, default_address: 'a2' }))).toBe(
      'Moi Avenue, Floor 2, Mombasa, Kenya',
    );
    expect(addressLine(null)).toBe('—');
  });
});

describe('checkKraPin', () => {
  it.each([
    ['p051234567x', { pin: 'P051234567X' }],
    [' A123456789Z ', { pin: 'A123456789Z' }],
    ['', { pin: '' }],
    ['P05123456X', { error: 'KRA PIN looks wrong - expected e.g. P051234567X' }],
    ['B051234567X', { error: 'KRA PIN looks wrong - expected e.g. P051234567X' }],
    ['P0512345678', { error: 'KRA PIN looks wrong - expected e.g. P051234567X' }],
  ])('%j', (typed, result) => {
    expect(checkKraPin(typed)).toEqual(result);
  });
});

describe('parseCustomerList', () => {
  it.each([
    [{ customers: [{ _id: 'a' }, { name: 'no id' }] }, ['a']],
    [{ buyers: [{ _id: 'b' }] }, ['b']],
  ])('reads %j', (body, ids) => {
    expect(parseCustomerList(body).map((row) => row._id)).toEqual(ids);
  });

  it('names an unreadable body', () => {
    expect(() => parseCustomerList({ rows: [] })).toThrow('Unreadable customer list: {"rows":[]}');
  });
});

it.each([
  [1234550, /^KES 12,346$/],
  [undefined, /^KES 0$/],
])('amount spent %s cents', (cents, text) => {
  expect(formatSpentCents(cents)).toMatch(text);
});
