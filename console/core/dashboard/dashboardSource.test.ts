import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse } from '../testing/fakeBackend';

type SourceModule = typeof import('./dashboardSource');

let harness: Harness;
let source: SourceModule;

beforeEach(async () => {
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  source = await import('./dashboardSource');
  const tables = await import('../tables/syncTables');
  await tables.getTableStore('orders').hydrate();
  await tables.getTableStore('products').hydrate();
  const stamp = '2025-03-10T10:00:00.000Z';
  tables.getTableStore('orders').applyRows([
    { _id: 'a'.repeat(24), status: 'pending', created_at: stamp, updated_at: stamp },
    { _id: 'b'.repeat(24), status: 'delivered', created_at: stamp, updated_at: stamp },
    // A counter sale handed over but paid later: pending, yet nothing to fulfil.
    {
      _id: 'd'.repeat(24),
      status: 'pending',
      fulfillment_status: 'fulfilled',
      created_at: stamp,
      updated_at: stamp,
    },
  ]);
  tables
    .getTableStore('products')
    .applyRows([{ _id: 'c'.repeat(24), stock: 1, updated_at: stamp }]);
});

describe('loading the dashboard', () => {
  it('reads the backend’s dashboard answer when there is one', async () => {
    harness.backend.on('GET', '/sellers/me/dashboard', () =>
      jsonResponse(200, { total_orders: 40, pending_orders: 0, sparkline: [10, 20] }),
    );
    const loaded = await source.loadDashboard();
    expect(loaded.fromDevice).toBe(false);
    expect(loaded.figures).toMatchObject({
      totalOrders: 40,
      pendingOrders: 0,
      dailySales: [10, 20],
    });
  });

  it('counts from the tables on this device when no answer comes', async () => {
    harness.backend.offline = true;
    const loaded = await source.loadDashboard();
    expect(loaded.fromDevice).toBe(true);
    expect(loaded.figures).toMatchObject({
      totalOrders: 3,
      pendingOrders: 1,
      totalProducts: 1,
      lowStock: 1,
      dailySales: [],
    });
  });

  it('counts as pending only the orders still to fulfil, asking the order list', async () => {
    // The dashboard answer's pending count also holds orders handed over but unpaid.
    harness.backend.on('GET', '/sellers/me/dashboard', () =>
      jsonResponse(200, { total_orders: 40, pending_orders: 3 }),
    );
    harness.backend.on('GET', '/orders', () => jsonResponse(200, { orders: [], total: 1 }));
    const loaded = await source.loadDashboard({ readsOrders: true });
    expect(loaded.figures.pendingOrders).toBe(1);
    const [asked] = harness.backend.requestsTo('GET', '/orders');
    expect(Object.fromEntries(asked?.url.searchParams ?? [])).toEqual({
      status: 'pending',
      filter: 'unfulfilled',
      limit: '1',
    });

    // A member who may not read orders is not asked about them.
    await source.loadDashboard({ readsOrders: false });
    expect(harness.backend.requestsTo('GET', '/orders')).toHaveLength(1);
  });

  it('shows zeros, not the device’s counts, when the backend refuses', async () => {
    harness.backend.on('GET', '/sellers/me/dashboard', () => jsonResponse(500, { error: 'boom' }));
    const loaded = await source.loadDashboard();
    expect(loaded).toMatchObject({ fromDevice: false, figures: { totalOrders: 0, lowStock: 0 } });
  });
});
