import { describe, expect, it } from 'vitest';
import {
  NO_CLIENT_FILTERS,
  exportPlan,
  listQuery,
  nextCustomerSort,
  shownCustomers,
  type ClientFilters,
  type CustomerSort,
} from './customerListView';
import type { Customer } from './customerRecord';

const rows: Customer[] = [
  {
    _id: 'w',
    first_name: 'Wanjiru',
    last_name: 'Kamau',
    email: 'wanjiru@x.ke',
    total_orders: 3,
    total_spent: 90000,
    created_at: '2026-12-03',
    marketing_opt_in: true,
    customer_tags: ['VIP'],
  },
  {
    _id: 'b',
    first_name: 'Baraka',
    last_name: 'Mbugua',
    phone: '+254 757 183 490',
    total_orders: 1,
    total_spent: 12000,
    created_at: '2026-12-01',
  },
  { _id: 'e', email: 'zed@x.ke', created_at: '2026-12-02', marketing_consent: { email: true } },
  { _id: 'u', created_at: '2026-11-30', total_orders: 0 },
];
const ids = (list: readonly Customer[]) => list.map((row) => row._id);
const byName: CustomerSort = { field: 'name', direction: 'asc' };

describe('shownCustomers', () => {
  it.each<[string, ClientFilters, string[]]>([
    ['subscribed', { subscription: 'subscribed', orders: 'all' }, ['w', 'e']],
    ['not subscribed', { subscription: 'not_subscribed', orders: 'all' }, ['b', 'u']],
    ['no orders, absent counting as none', { subscription: 'all', orders: 'none' }, ['e', 'u']],
    ['first-time', { subscription: 'all', orders: 'first_time' }, ['b']],
    ['returning excludes exactly one order', { subscription: 'all', orders: 'returning' }, ['w']],
  ])('filters %s', (_case, filters, expected) => {
    expect(ids(shownCustomers(rows, filters, '', byName)).sort()).toEqual([...expected].sort());
  });

  it.each([
    ['a name', 'kamau', ['w']],
    ['a phone', '183 490', ['b']],
    ['a tag, any case', 'vip', ['w']],
    ['an e-mail', 'ZED@', ['e']],
  ])('searches %s', (_case, search, expected) => {
    expect(ids(shownCustomers(rows, NO_CLIENT_FILTERS, search, byName))).toEqual(expected);
  });

  it.each<[CustomerSort, string[]]>([
    // "Unnamed" sorts among the U's; an e-mail-only customer sorts by the e-mail.
    [{ field: 'name', direction: 'asc' }, ['b', 'u', 'w', 'e']],
    [{ field: 'total_spent', direction: 'desc' }, ['w', 'b', 'e', 'u']],
    [{ field: 'created_at', direction: 'desc' }, ['w', 'e', 'b', 'u']],
  ])('sorts by %j', (sort, expected) => {
    expect(ids(shownCustomers(rows, NO_CLIENT_FILTERS, '', sort))).toEqual(expected);
  });

  it('starts a new field ascending for names, descending otherwise', () => {
    const current: CustomerSort = { field: 'created_at', direction: 'desc' };
    expect(nextCustomerSort(current, 'name')).toEqual({ field: 'name', direction: 'asc' });
    expect(nextCustomerSort(current, 'total_orders')).toEqual({
      field: 'total_orders',
      direction: 'desc',
    });
    expect(nextCustomerSort(current, 'created_at')).toEqual({
      field: 'created_at',
      direction: 'asc',
    });
  });
});

describe('exportPlan', () => {
  const base = {
    segment: 'all',
    search: '  ',
    selected: new Set<string>(),
    filters: NO_CLIENT_FILTERS,
    shown: rows,
  };

  it.each([
    [
      'no selection and no filter: segment and search only',
      { segment: 'seg1', search: ' kamau ' },
      { segment_id: 'seg1', search: 'kamau' },
    ],
    ['the selection', { selected: new Set(['w', 'b']) }, { ids: 'w,b' }],
    [
      'the shown rows under a client filter',
      { filters: { subscription: 'subscribed', orders: 'all' }, shown: rows.slice(0, 2) },
      { ids: 'w,b' },
    ],
  ] as const)('sends %s', (_case, change, params) => {
    expect(exportPlan({ ...base, ...change })).toEqual({ kind: 'send', params });
  });

  it('sends nothing when a filter shows no rows', () => {
    expect(
      exportPlan({ ...base, filters: { subscription: 'all', orders: 'returning' }, shown: [] }),
    ).toEqual({
      kind: 'nothing-shown',
      message: 'No customers match the current filters.',
    });
  });

  it('leaves the segment out of the list query for "all"', () => {
    expect(listQuery('all', '', { field: 'name', direction: 'asc' })).toEqual({
      limit: 200,
      sort: 'name',
      sort_dir: 'asc',
    });
  });
});
