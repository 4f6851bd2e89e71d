import { describe, expect, it } from 'vitest';
import { EMPTY_NEW_CUSTOMER, contactPatch, newCustomerBody, withTag } from './customerForm';
import { customerFigures, orderIntervalHint, relativeTime } from './customerDetail';

describe('newCustomerBody', () => {
  it.each([
    [
      'an empty e-mail',
      { email: '   ' },
      { ok: false, field: 'email', error: 'Email is required' },
    ],
    [
      'a PIN with eight digits',
      { email: 'a@b.ke', kraPin: 'P05123456X' },
      { ok: false, field: 'kraPin', error: 'KRA PIN looks wrong - expected e.g. P051234567X' },
    ],
  ])('refuses %s', (_case, change, result) => {
    expect(newCustomerBody({ ...EMPTY_NEW_CUSTOMER, ...change })).toEqual(result);
  });

  it('trims, lower-cases the e-mail, splits tags and sends the Kenyan address', () => {
    const result = newCustomerBody({
      ...EMPTY_NEW_CUSTOMER,
      firstName: ' Amina ',
      email: ' Amina@Duka.CO.KE ',
      kraPin: 'p051234567x',
      tags: 'vip, , wholesale ',
      collectTax: false,
      emailMarketing: true,
    });
    expect(result).toEqual({
      ok: true,
      body: {
        first_name: 'Amina',
        last_name: '',
        email: 'amina@duka.co.ke',
        locale: 'en',
        marketing_opt_in: true,
        marketing_consent: { email: true, sms: false },
        tax_exempt: true,
        kra_pin: 'P051234567X',
        customer_tags: ['vip', 'wholesale'],
        addresses: [
          {
            address_line_1: '',
            city: '',
            state: '',
            postal_code: '',
            country: 'Kenya',
            is_default: true,
          },
        ],
      },
    });
  });

  it('sends no address once the country is cleared and the rest is empty', () => {
    const result = newCustomerBody({ ...EMPTY_NEW_CUSTOMER, email: 'a@b.ke', country: ' ' });
    expect(result.ok && 'addresses' in result.body).toBe(false);
  });
});

describe('contact edits and tags', () => {
  it('upper-cases the PIN and trims the names', () => {
    expect(
      contactPatch({
        firstName: ' Otieno ',
        lastName: 'O',
        phone: ' 0722 ',
        kraPin: 'a123456789z',
      }),
    ).toEqual({
      ok: true,
      patch: { first_name: 'Otieno', last_name: 'O', phone: '0722', kra_pin: 'A123456789Z' },
    });
  });

  it.each([
    [['vip'], ' wholesale ', ['vip', 'wholesale']],
    [['vip'], 'vip', null],
    [['vip'], '  ', null],
  ])('adding %j + "%s"', (tags, typed, result) => {
    expect(withTag(tags, typed)).toEqual(result);
  });
});

describe('detail figures', () => {
  const now = Date.parse('2026-12-15T12:00:00Z');

  it.each([
    ['2026-12-15T01:00:00Z', 'today'],
    ['2026-12-05T12:00:00Z', '10 days ago'],
    ['2026-09-15T12:00:00Z', '3 months ago'],
    ['2024-12-15T12:00:00Z', '2 years ago'],
    ['', '—'],
  ])('%s is %s', (at, text) => {
    expect(relativeTime(at, now)).toBe(text);
  });

  it.each([
    [0, null],
    [0.5, 'multiple / day'],
    [12.4, 'every ~12 days'],
    [95, 'every ~3 months'],
    [800, 'every ~2 yr'],
  ])('orders every %f days: %s', (days, hint) => {
    expect(orderIntervalHint(days)).toBe(hint);
  });

  it('shows "KES 0" figures for a customer read from the cache', () => {
    const figures = customerFigures(
      { customer: { _id: 'c' }, stats: {}, orders: [], lastOrder: null, timeline: [] },
      now,
    );
    expect(figures.map((figure) => figure.value)).toEqual([
      'KES 0',
      'KES 0',
      '0',
      'KES 0',
      'KES 0',
    ]);
    expect(figures[1]).toMatchObject({ hint: 'All paid', warning: false });
  });

  it('sums store credit in cents and flags an open balance', () => {
    const figures = customerFigures(
      {
        customer: { _id: 'c', loyalty_tier: 'Gold' },
        stats: { open_balance: 1500, unpaid_count: 2, store_credit: { KES: 25050, USD: 1000 } },
        orders: [],
        lastOrder: null,
        timeline: [],
      },
      now,
    );
    expect(figures[1]).toMatchObject({ value: 'KES 1,500', hint: '2 unpaid', warning: true });
    expect(figures[4]).toMatchObject({ value: 'KES 261', hint: 'Gold tier' });
  });
});
