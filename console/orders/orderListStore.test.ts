import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../core/testing/apiHarness';
import { deferred, jsonResponse, type RecordedRequest } from '../core/testing/fakeBackend';

type StoreModule = typeof import('./orderListStore');

let harness: Harness;
let store: StoreModule;

const hex = (n: number) => n.toString(16).padStart(24, '0');

function row(n: number, fields: Record<string, unknown> = {}) {
  const at = new Date(Date.UTC(2026, 2, 1, 8, n)).toISOString();
  return {
    _id: hex(n),
    order_number: `#${1000 + n}`,
    total: n * 10,
    items: [],
    created_at: at,
    updated_at: at,
    ...fields,
  };
}

const ids = () => store.useOrderListStore.getState().orders.map((order) => order._id);
const state = () => store.useOrderListStore.getState();

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = await import('./orderListStore');
  const tables = await import('../core/tables/syncTables');
  await tables.getTableStore('orders').hydrate();
  tables
    .getTableStore('orders')
    .applyRows([
      row(1, { fulfillment_status: 'fulfilled' }),
      row(2),
      row(3, { status: 'cancelled' }),
      { _id: hex(4), order_number: '#broken', updated_at: '2026-03-01T00:00:00.000Z' },
    ]);
});

describe('loading pages', () => {
  it('replaces the list with page 1 and appends later pages once', async () => {
    harness.backend.on('GET', '/orders', (request) =>
      request.url.searchParams.get('page') === '1'
        ? jsonResponse(200, { orders: [row(10), row(11)], total: 3 })
        : // The second page repeats a row that slid down while the list was read.
          jsonResponse(200, { orders: [row(11), row(12)], total: 3 }),
    );
    store.resetOrderList({});
    await store.loadOrders(1);
    expect(ids()).toEqual([hex(10), hex(11)]);
    store.loadMoreOrders();
    await until(() => !state().loadingMore);
    expect(ids()).toEqual([hex(10), hex(11), hex(12)]);
    expect(state()).toMatchObject({ total: 3, page: 2, loading: false, loadError: false });
    store.loadMoreOrders();
    expect(harness.backend.requestsTo('GET', '/orders')).toHaveLength(2);
  });

  it.each([
    ['all', [hex(3), hex(2), hex(1)]],
    ['unfulfilled', [hex(3), hex(2)]],
    ['open', [hex(2), hex(1)]],
    ['local_delivery', [hex(3), hex(2), hex(1)]],
  ])(
    'shows the cached table, newest first, for filter %s when the backend is away',
    async (filter, expected) => {
      harness.backend.offline = true;
      store.resetOrderList({ filter: filter as 'all' });
      await store.loadOrders(1);
      // The unreadable cached row is skipped, not shown with a made-up total.
      expect(ids()).toEqual(expected);
      expect(state()).toMatchObject({ total: expected.length, loadError: false, loading: false });
    },
  );

  it.each([
    ['a search', { search: 'amina' }],
    ['a date range', { range: 'today' as const }],
    ['a bucket', { bucket: 'failed' }],
  ])('shows the error state instead of the cache with %s', async (_case, criteria) => {
    harness.backend.offline = true;
    store.resetOrderList(criteria);
    await store.loadOrders(1);
    expect(ids()).toEqual([]);
    expect(state()).toMatchObject({ loadError: true, loading: false });
  });

  it('drops the answer of a superseded first page', async () => {
    const slow = deferred<Response>();
    harness.backend.on('GET', '/orders', (request: RecordedRequest) =>
      request.url.searchParams.get('filter') === 'all'
        ? slow.promise
        : jsonResponse(200, { orders: [row(20)], total: 1 }),
    );
    store.resetOrderList({});
    const first = store.loadOrders(1);
    store.setCriteria({ filter: 'unpaid' });
    await until(() => ids().length === 1);
    slow.resolve(jsonResponse(200, { orders: [row(30), row(31)], total: 2 }));
    await first;
    expect(ids()).toEqual([hex(20)]);
    expect(state().total).toBe(1);
  });

  it('does not reload for a search that only gains blanks', () => {
    harness.backend.on('GET', '/orders', () => jsonResponse(200, []));
    store.resetOrderList({ search: 'amina' });
    store.setCriteria({ search: 'amina' });
    expect(harness.backend.requestsTo('GET', '/orders')).toHaveLength(0);
  });
});

describe('bulk actions', () => {
  beforeEach(async () => {
    harness.backend.on('GET', '/orders', () => jsonResponse(200, [row(1), row(2), row(3)]));
    store.resetOrderList({});
    await store.loadOrders(1);
  });

  it('asks for a selection first', async () => {
    expect(await store.runBulkAction('archive')).toBe('no-selection');
  });

  it('keeps the selection when any call fails', async () => {
    harness.backend.on('POST', `/orders/${hex(1)}/cancel`, () => jsonResponse(200, {}));
    harness.backend.on('POST', `/orders/${hex(2)}/cancel`, () =>
      jsonResponse(409, { error: 'Already fulfilled' }),
    );
    store.toggleSelected(hex(1));
    store.toggleSelected(hex(2));
    expect(await store.runBulkAction('cancel')).toBe('failed');
    expect([...state().selected].sort()).toEqual([hex(1), hex(2)]);
    expect(harness.backend.requestsTo('GET', '/orders')).toHaveLength(1);
  });

  it('clears the selection and reloads page 1 when every call succeeds', async () => {
    harness.backend.on('POST', `/orders/${hex(3)}/archive`, () => jsonResponse(200, {}));
    store.toggleSelectAll();
    store.toggleSelectAll();
    store.toggleSelected(hex(3));
    expect(await store.runBulkAction('archive')).toBe('done');
    expect(state().selected.size).toBe(0);
    await until(() => harness.backend.requestsTo('GET', '/orders').length === 2);
  });
});

async function until(condition: () => boolean): Promise<void> {
  for (let tries = 0; tries < 200; tries += 1) {
    if (condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  throw new Error('The condition never held');
}
