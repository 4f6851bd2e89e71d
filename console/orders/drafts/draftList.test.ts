import { describe, expect, it } from 'vitest';
import { searchArchived } from '../archivedOrders';
import type { Order } from '../orderRecord';
import { appendPage, lastUpdated, totalValueCents, totalValueText } from './draftList';

function draft(fields: Partial<Order> = {}): Order {
  return { _id: 'a'.repeat(24), order_number: '#1', total: 0, items: [], ...fields };
}

describe('the drafts figures', () => {
  it.each<[string, Partial<Order>[], string | undefined]>([
    ['no drafts', [], undefined],
    [
      // The backend lists by creation time: a later edit further down is the latest.
      'an edit further down the list',
      [{ updated_at: '2026-12-30T08:00:00Z' }, { updated_at: '2027-01-02T09:30:00Z' }],
      '2027-01-02T09:30:00Z',
    ],
    [
      'the creation time of a draft never edited',
      [{ updated_at: '2026-12-30T08:00:00Z' }, { created_at: '2026-12-31T10:00:00Z' }],
      '2026-12-31T10:00:00Z',
    ],
    [
      'unreadable and missing times skipped',
      [{ updated_at: 'yesterday' }, {}, { updated_at: '2026-11-01T00:00:00Z' }],
      '2026-11-01T00:00:00Z',
    ],
  ])('last updated with %s', (_name, rows, expected) => {
    expect(lastUpdated(rows.map((fields) => draft(fields)))).toBe(expected);
  });

  it('adds the totals up in cents and always shows two decimals', () => {
    const drafts = [0.1, 0.2, 1249.7].map((total) => draft({ total }));
    expect(totalValueCents(drafts)).toBe(125_000);
    // A non-breaking space may sit between the currency and the number.
    expect(totalValueText(drafts).replace(/\s/g, ' ')).toBe('Ksh 1,250.00');
    expect(totalValueText([]).replace(/\s/g, ' ')).toBe('Ksh 0.00');
  });
});

describe('joining pages', () => {
  it('shows a row that moved onto the next page once, keeping the order of arrival', () => {
    const one = draft({ _id: '1' });
    const two = draft({ _id: '2' });
    const three = draft({ _id: '3' });
    const joined = appendPage([one, two], [two, three, three]);
    expect(joined.map((row) => row._id)).toEqual(['1', '2', '3']);
  });
});

describe('searching the loaded drafts', () => {
  const drafts = [
    draft({ _id: 'n', order_number: '#1042' }),
    draft({ _id: 'c', customer: { first_name: 'Amina', last_name: 'Wanjiru' } }),
    draft({ _id: 'e', shipping_address: { email: 'baraka@duka.test' } }),
    draft({ _id: 't', items: [{ title: 'Sukuma wiki' }, { title: 'Unga' }] }),
  ];

  it.each([
    ['1042', ['n']],
    ['  AMINA wanj ', ['c']],
    ['duka.test', ['e']],
    ['sukuma', ['t']],
    // Only the first line's title is searched.
    ['unga', []],
    ['', ['n', 'c', 'e', 't']],
  ])('%j keeps %j', (text, ids) => {
    expect(searchArchived(drafts, text).map((row) => row._id)).toEqual(ids);
  });
});
