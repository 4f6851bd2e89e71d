import { describe, expect, it, vi } from 'vitest';
import { EXPIRY_GRACE_MS } from '../api/token';
import { addProduct, openShop, untilTokenRefused } from './backendShop';
import {
  newDevice,
  storedRows,
  TEST_TIMEOUT_MS,
  UNTIL,
  backendForThisFile,
  type Device,
  type LiveConsole,
} from './liveConsole';

/**
 * Long enough for a sign-in and its first pull on a busy machine, short enough that the
 * test does not wait long for the backend to refuse the token.
 */
const TOKEN_TTL_SECONDS = 3;
const { server, openTill } = backendForThisFile(['--token-ttl', String(TOKEN_TTL_SECONDS)]);

/**
 * A signed-in till with pulled rows, its sync meta and a queued sale on disk, whose
 * token the backend no longer takes, and whose own clock is past the expiry's grace.
 */
async function tillWithExpiredSession(device: Device): Promise<LiveConsole> {
  const shop = await openShop(server(), 'expiry');
  await addProduct(server(), shop, { title: 'Sukuma wiki bunch', price: 50 });
  const till = await openTill(device);
  await till.signIn(shop);
  await vi.waitFor(async () => {
    expect(storedRows(await till.stored('table.products'))).toHaveLength(1);
    expect(await till.stored('meta')).not.toBeNull();
  }, UNTIL);

  await untilTokenRefused(server(), device.localStorage.getItem('auth_token') ?? '');
  await till.offlineOrder.createOfflineOrder({
    sellerId: shop.sellerId,
    items: [{ title: 'Sukuma wiki bunch', price: 50, quantity: 1 }],
  });
  // The engine's push is refused too, which leaves the sale queued and the session held:
  // ending it is the session store's call.
  await vi.waitFor(async () => {
    expect(till.engine.getSyncStatus()).toMatchObject({
      lastError: 'unauthorized',
      syncing: false,
    });
    expect(await till.stored('outbox')).toHaveLength(1);
    expect(storedRows(await till.stored('table.orders'))).toHaveLength(1);
  }, UNTIL);
  expect(till.auth.useAuthStore.getState().isAuthenticated).toBe(true);

  // The till's clock moves past the grace period instead of the test sleeping through it.
  vi.useFakeTimers({ toFake: ['Date'], shouldAdvanceTime: true });
  vi.setSystemTime(Date.now() + EXPIRY_GRACE_MS + 1_000);
  return till;
}

const CASES: {
  when: string;
  signOut: (till: LiveConsole, device: Device) => Promise<LiveConsole>;
}[] = [
  {
    when: 'a screen asks the backend for something while the till runs',
    signOut: async (till) => {
      await expect(till.api.orderAPI.list()).rejects.toMatchObject({ response: { status: 401 } });
      await vi.waitFor(() => {
        expect(till.auth.useAuthStore.getState().isAuthenticated).toBe(false);
      }, UNTIL);
      return till;
    },
  },
  {
    when: 'the till starts again and checks the profile',
    signOut: async (till, device) => {
      await till.close();
      const restarted = await openTill(device);
      await restarted.auth.initialize();
      return restarted;
    },
  },
];

describe('a 401 on an expired token', { timeout: TEST_TIMEOUT_MS }, () => {
  it.each(CASES)('signs out and clears the device when $when', async ({ signOut }) => {
    const device = newDevice();
    const till = await signOut(await tillWithExpiredSession(device), device);

    expect(till.auth.useAuthStore.getState()).toMatchObject({
      isAuthenticated: false,
      token: null,
      seller: null,
    });
    for (const key of ['auth_token', 'seller_data', 'staff_data']) {
      expect({ key, value: device.localStorage.getItem(key) }).toEqual({ key, value: null });
    }
    expect(till.engine.isSyncStarted()).toBe(false);
    expect(till.outbox.outboxSize()).toBe(0);
    for (const table of till.tables.SYNC_TABLES) {
      expect({ table, rows: till.tables.readTable(table) }).toEqual({ table, rows: [] });
    }
    const keys = ['meta', ...till.tables.SYNC_TABLES.map((table) => `table.${table}`)];
    for (const key of keys) {
      expect({ key, stored: await till.stored(key) }).toEqual({ key, stored: null });
    }
    expect(await till.stored('outbox')).toEqual([]);
  });
});
