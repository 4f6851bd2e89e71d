import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../core/testing/apiHarness';
import { jsonResponse } from '../core/testing/fakeBackend';

type StoreModule = typeof import('./archivedOrdersStore');

let harness: Harness;
let store: StoreModule;

const hex = (n: number) => n.toString(16).padStart(24, '0');
const row = (n: number) => ({ _id: hex(n), order_number: `#${n}`, total: 10, items: [] });
const ids = () => store.useArchivedOrdersStore.getState().orders.map((order) => order._id);

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = await import('./archivedOrdersStore');
  harness.backend.on('GET', '/orders', () =>
    jsonResponse(200, { orders: [row(1), row(2), row(3)], total: 3 }),
  );
  store.resetArchivedOrders();
  await store.loadArchivedOrders(1);
});

describe('archived orders', () => {
  it('asks for the archived status only', () => {
    const [request] = harness.backend.requestsTo('GET', '/orders');
    expect(request?.url.search).toBe('?page=1&limit=20&status=archived');
  });

  it('leaves the list as it was when a reload fails', async () => {
    harness.backend.offline = true;
    await store.loadArchivedOrders(1);
    expect(ids()).toEqual([hex(1), hex(2), hex(3)]);
  });

  it('takes an unarchived order off the list and the total', async () => {
    harness.backend.on('POST', `/orders/${hex(2)}/unarchive`, () => jsonResponse(200, {}));
    expect(await store.unarchiveOrder(row(2))).toBe(true);
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(store.useArchivedOrdersStore.getState().total).toBe(2);
  });

  it('puts the order back in its place when the backend refuses', async () => {
    harness.backend.on('POST', `/orders/${hex(2)}/unarchive`, () =>
      jsonResponse(500, { error: 'x' }),
    );
    const pending = store.unarchiveOrder(row(2));
    // Gone at once, before the answer.
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(store.useArchivedOrdersStore.getState().total).toBe(2);
    expect(await pending).toBe(false);
    expect(ids()).toEqual([hex(1), hex(2), hex(3)]);
    expect(store.useArchivedOrdersStore.getState().total).toBe(3);
  });
});
