import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryKeyValueStore } from '../testing/memoryStores';

type Tables = typeof import('./syncTables');
type Queries = typeof import('./queries');

let tables: Tables;
let queries: Queries;

beforeEach(async () => {
  vi.resetModules();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(createMemoryKeyValueStore());
  tables = await import('./syncTables');
  queries = await import('./queries');
});

const ids = (rows: readonly { _id?: unknown }[]) => rows.map((row) => row._id);

describe('cachedOrders', () => {
  beforeEach(() => {
    tables.getTableStore('orders').applyRows([
      {
        _id: 'paid-fulfilled',
        created_at: '2025-03-01T10:00:00Z',
        fulfillment_status: 'fulfilled',
        payment: { status: 'paid' },
      },
      { _id: 'unpaid-open', created_at: '2025-03-03T10:00:00Z', payment: { status: 'pending' } },
      {
        _id: 'cancelled',
        updated_at: '2025-03-02T10:00:00Z',
        status: 'canceled',
        payment: { status: 'paid' },
      },
      {
        _id: 'archived',
        created_at: 'not a date',
        status: 'archived',
        fulfillment_status: 'partial',
      },
    ]);
  });

  it.each([
    ['all', ['unpaid-open', 'cancelled', 'paid-fulfilled', 'archived']],
    ['unfulfilled', ['unpaid-open', 'cancelled', 'archived']],
    ['unpaid', ['unpaid-open', 'archived']],
    ['open', ['unpaid-open', 'paid-fulfilled']],
    ['local_delivery', ['unpaid-open', 'cancelled', 'paid-fulfilled', 'archived']],
  ])('with the filter "%s" keeps %j, newest first', (filter, expected) => {
    expect(ids(queries.cachedOrders(filter))).toEqual(expected);
  });
});

describe('cachedProducts and cachedCustomers', () => {
  beforeEach(() => {
    tables.getTableStore('products').applyRows([
      { _id: 'p1', status: 'active', created_at: '2025-03-01T00:00:00Z' },
      { _id: 'p2', status: 'draft', created_at: '2025-03-02T00:00:00Z' },
    ]);
    tables.getTableStore('customers').applyRows([
      { _id: 'c1', first_name: 'Amina', last_name: 'Wanjiru', phone: '+254712345678' },
      { _id: 'c2', name: 'Otieno Hardware', email: 'SALES@otieno.co.ke' },
    ]);
  });

  it.each([
    ['all', ['p2', 'p1']],
    ['', ['p2', 'p1']],
    ['draft', ['p2']],
  ])('products with status "%s" gives %j', (status, expected) => {
    expect(ids(queries.cachedProducts(status))).toEqual(expected);
  });

  it.each([
    ['   ', ['c1', 'c2']],
    ['712345', ['c1']],
    ['amina wan', ['c1']],
    ['sales@OTIENO', ['c2']],
    ['nobody', []],
  ])('customers matching "%s" are %j', (query, expected) => {
    expect(ids(queries.cachedCustomers(query))).toEqual(expected);
  });
});

describe('sortNewestUpdatedFirst', () => {
  it('compares updated_at as text and puts rows without it last', () => {
    const rows = [
      { _id: 'none' },
      { _id: 'old', updated_at: '2025-03-01T00:00:00Z' },
      { _id: 'new', updated_at: '2025-03-04T00:00:00Z' },
    ];
    expect(ids(queries.sortNewestUpdatedFirst(rows))).toEqual(['new', 'old', 'none']);
  });
});
