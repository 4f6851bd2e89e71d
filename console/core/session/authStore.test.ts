import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { deferred, jsonResponse, sseStream } from '../testing/fakeBackend';
import { useFakeClock } from '../testing/fakeClock';
import { tokenExpiringIn } from '../testing/tokens';
import type { StaffMember } from './sessionRecords';

type Auth = typeof import('./authStore');
type Outbox = typeof import('../outbox/outbox');
type Tables = typeof import('../tables/syncTables');
type Engine = typeof import('../sync/engine');

let harness: Harness;
let auth: Auth;
let outbox: Outbox;
let tables: Tables;
let engine: Engine;

const seller = { _id: 'seller-1', store_name: 'Duka la Amina', email: 'amina@example.co.ke' };

beforeEach(async () => {
  harness = await freshConsole();
  useFakeClock();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness.backend
    .on('GET', '/sync/pull', () =>
      jsonResponse(200, { changes: {}, server_time: 'T1', has_more: false, next_cursor: '' }),
    )
    .on('POST', '/sync/push', () => Promise.reject(new TypeError('fetch failed')))
    .on('GET', '/sync/stream', (request) => sseStream(request).response)
    .on('GET', '/sellers/me', () => jsonResponse(200, { ...seller, store_name: 'Duka Jipya' }));
  auth = await import('./authStore');
  outbox = await import('../outbox/outbox');
  tables = await import('../tables/syncTables');
  engine = await import('../sync/engine');
});

afterEach(async () => {
  await engine.stopSync();
  vi.useRealTimers();
});

const state = () => auth.useAuthStore.getState();

async function signInWithUnsyncedWork(): Promise<void> {
  auth.completeLogin({ token: tokenExpiringIn(3_600_000), seller });
  await vi.advanceTimersByTimeAsync(0);
  const { createOfflineOrder } = await import('../outbox/offlineOrder');
  await createOfflineOrder({
    sellerId: 'seller-1',
    items: [{ title: 'Unga', price: 200, quantity: 1 }],
  });
  const { saveProductEditOffline } = await import('../outbox/offlineEdits');
  await saveProductEditOffline('p1', { stock: 3 });
}

describe('signing in', () => {
  it.each([
    ['an owner', null],
    ['a staff member', { first_name: 'Baraka', permissions: ['manage_orders'] }],
  ])('as %s stores the session and starts syncing', async (_label, staff) => {
    harness.localStorage.setItem('staff_data', '{"stale":true}');
    auth.completeLogin({ token: 'tok', seller, staff });
    await vi.advanceTimersByTimeAsync(0);

    expect(harness.localStorage.getItem('auth_token')).toBe('tok');
    expect(JSON.parse(harness.localStorage.getItem('seller_data') ?? 'null')).toEqual(seller);
    expect(JSON.parse(harness.localStorage.getItem('staff_data') ?? 'null')).toEqual(staff);
    expect(state()).toMatchObject({ isAuthenticated: true, isStaff: staff !== null, token: 'tok' });
    expect(harness.backend.requestsTo('GET', '/sync/pull')).toHaveLength(1);
  });
});

describe('hasPermission', () => {
  it.each<[string, string, boolean, unknown]>([
    ['the owner', 'manage_settings', true, null],
    [
      'a staff member with only view_customers',
      'manage_orders',
      false,
      { permissions: ['view_customers'] },
    ],
    [
      'a staff member with manage_orders',
      'manage_orders',
      true,
      { permissions: ['manage_orders'] },
    ],
    ['a staff record without a permission list', 'manage_orders', false, { first_name: 'Baraka' }],
    ['a staff record that is not an object', 'manage_orders', false, 'staff'],
  ])('%s, asked for %s → %s', (_label, key, expected, staff) => {
    auth.completeLogin({ token: 'tok', seller, staff: staff as StaffMember | null });
    expect(auth.hasPermission(key)).toBe(expected);
  });
});

describe('signing out by the seller', () => {
  it.each([
    ['answers no', false, true],
    ['answers yes', true, false],
  ])(
    'with unsynced sales tries a push, asks, and when the seller %s…',
    async (_label, answer, stays) => {
      await signInWithUnsyncedWork();
      const pushesBefore = harness.backend.requestsTo('POST', '/sync/push').length;
      const confirmDiscard = vi.fn(() => Promise.resolve(answer));

      const signedOut = await auth.logout({ confirmDiscard });

      expect(harness.backend.requestsTo('POST', '/sync/push').length).toBeGreaterThan(pushesBefore);
      expect(confirmDiscard).toHaveBeenCalledWith({ sales: 1, otherChanges: 1 });
      expect(signedOut).toBe(!stays);
      expect(state().isAuthenticated).toBe(stays);
      expect(outbox.outboxSize()).toBe(stays ? 2 : 0);
      expect(tables.readTable('orders')).toHaveLength(stays ? 1 : 0);
      expect(harness.localStorage.getItem('auth_token') !== null).toBe(stays);
      expect(engine.isSyncStarted()).toBe(stays);
    },
  );

  it('never discards unsynced sales when nobody can be asked', async () => {
    await signInWithUnsyncedWork();
    await expect(auth.logout()).resolves.toBe(false);
    expect(state().isAuthenticated).toBe(true);
    expect(outbox.outboxSize()).toBe(2);
  });

  it('does not ask when the last push gets everything to the backend', async () => {
    await signInWithUnsyncedWork();
    harness.backend.on('POST', '/sync/push', (request) =>
      jsonResponse(200, {
        results: (request.body as { mutations: { id: string }[] }).mutations.map(({ id }) => ({
          id,
          status: 'ok',
        })),
      }),
    );
    const confirmDiscard = vi.fn(() => true);

    await expect(auth.logout({ confirmDiscard })).resolves.toBe(true);

    expect(confirmDiscard).not.toHaveBeenCalled();
    expect(state()).toMatchObject({ isAuthenticated: false, seller: null, token: null });
  });

  it('keeps the forced-offline switch and clears the sync meta', async () => {
    auth.completeLogin({ token: 'tok', seller });
    await vi.advanceTimersByTimeAsync(0);
    engine.setForcedOffline(true);
    await auth.logout({ confirmDiscard: () => true });
    expect(engine.isForcedOffline()).toBe(true);
    expect(harness.syncStore.data.has('kovrin.sync.meta')).toBe(false);
    expect(harness.syncStore.data.get('kovrin.sync.forced_offline')).toBe('true');
  });
});

describe('signing out while the stored outbox cannot be read', () => {
  const OUTBOX_KEY = 'kovrin.sync.outbox';
  // A sale of an earlier session, still on disk.
  const storedQueue = JSON.stringify([
    { id: 'm-old', table: 'orders', op: 'upsert', row: { _id: 'o-old' }, client_time: 'T0' },
  ]);

  /** Signs in while every read of the stored outbox fails, so the outbox stays unloaded. */
  async function signInWithUnreadableOutbox(): Promise<{ readable: () => void }> {
    harness.syncStore.data.set(OUTBOX_KEY, storedQueue);
    const { data } = harness.syncStore;
    let failing = true;
    harness.syncStore.get = (key) =>
      failing && key === OUTBOX_KEY
        ? Promise.reject(new Error('NotReadableError'))
        : Promise.resolve(data.get(key) ?? null);
    auth.completeLogin({ token: tokenExpiringIn(3_600_000), seller });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(outbox.isOutboxLoaded()).toBe(false);
    return {
      readable: () => {
        failing = false;
      },
    };
  }

  async function logOut(options: Parameters<Auth['logout']>[0]): Promise<boolean> {
    const signedOut = auth.logout(options);
    await vi.advanceTimersByTimeAsync(1_000);
    return signedOut;
  }

  it.each([
    ['answers no', false, true],
    ['answers yes', true, false],
  ])(
    'asks, saying the sales could not be counted, and when the seller %s…',
    async (_label, answer, stays) => {
      await signInWithUnreadableOutbox();
      const confirmDiscard = vi.fn(() => Promise.resolve(answer));

      await expect(logOut({ confirmDiscard })).resolves.toBe(!stays);

      expect(confirmDiscard).toHaveBeenCalledWith({ sales: 0, otherChanges: 0, uncounted: true });
      expect(state().isAuthenticated).toBe(stays);
      expect(harness.syncStore.data.get(OUTBOX_KEY)).toBe(stays ? storedQueue : undefined);
    },
  );

  it('never clears the unread queue when nobody can be asked', async () => {
    await signInWithUnreadableOutbox();

    await expect(logOut({})).resolves.toBe(false);

    expect(state().isAuthenticated).toBe(true);
    expect(harness.syncStore.data.get(OUTBOX_KEY)).toBe(storedQueue);
  });

  it('reads the queue again first and counts it when that read works', async () => {
    const { readable } = await signInWithUnreadableOutbox();
    readable();
    const confirmDiscard = vi.fn(() => Promise.resolve(false));

    await expect(logOut({ confirmDiscard })).resolves.toBe(false);

    expect(confirmDiscard).toHaveBeenCalledWith({ sales: 1, otherChanges: 0 });
  });

  it('is still signed out by a 401 without asking', async () => {
    await signInWithUnreadableOutbox();

    await expect(auth.logout({ reason: 'expired' })).resolves.toBe(true);

    expect(state().isAuthenticated).toBe(false);
    expect(harness.syncStore.data.has(OUTBOX_KEY)).toBe(false);
  });
});

describe('an expired session', () => {
  it('is signed out by a 401 without asking, as the backend already ended it', async () => {
    await signInWithUnsyncedWork();
    harness.localStorage.setItem('auth_token', tokenExpiringIn(-3_600_000));
    harness.backend.on('GET', '/orders', () => jsonResponse(401, { error: 'Token expired' }));
    const { orderAPI } = await import('../api/index');

    await expect(orderAPI.list()).rejects.toMatchObject({ response: { status: 401 } });
    await vi.waitFor(() => {
      expect(state().isAuthenticated).toBe(false);
    });
    expect(outbox.outboxSize()).toBe(0);
    expect(harness.localStorage.getItem('auth_token')).toBeNull();
  });
});

describe('restoring the session at start', () => {
  function storeSession(staffText?: string): void {
    harness.localStorage.setItem('auth_token', 'tok');
    harness.localStorage.setItem('seller_data', JSON.stringify(seller));
    if (staffText !== undefined) harness.localStorage.setItem('staff_data', staffText);
  }

  it('refreshes the profile and keeps syncing', async () => {
    storeSession();
    await auth.initialize();
    expect(state()).toMatchObject({ isReady: true, isAuthenticated: true, isStaff: false });
    expect(state().seller?.store_name).toBe('Duka Jipya');
    expect(JSON.parse(harness.localStorage.getItem('seller_data') ?? '{}')).toMatchObject({
      store_name: 'Duka Jipya',
    });
  });

  it('stays signed in from the cache when the profile check gets no answer', async () => {
    storeSession();
    harness.backend.on('GET', '/sellers/me', () => Promise.reject(new TypeError('fetch failed')));
    await auth.initialize();
    expect(state()).toMatchObject({ isReady: true, isAuthenticated: true });
    expect(state().seller).toEqual(seller);
  });

  it('opens the console from the stored session while the profile check is still waiting', async () => {
    storeSession();
    const answer = deferred<Response>();
    harness.backend.on('GET', '/sellers/me', () => answer.promise);
    const restoring = auth.initialize();
    await vi.waitFor(() => {
      expect(state()).toMatchObject({ isReady: true, isAuthenticated: true });
    });
    answer.resolve(jsonResponse(200, { ...seller, store_name: 'Duka Jipya' }));
    await restoring;
    expect(state().seller?.store_name).toBe('Duka Jipya');
  });

  it('ends with empty tables and outbox when the profile check answers 401', async () => {
    storeSession();
    await harness.syncStore.set(
      'kovrin.sync.outbox',
      JSON.stringify([{ id: 'm1', table: 'orders', op: 'upsert', row: { _id: 'o1' } }]),
    );
    await harness.syncStore.set(
      'kovrin.sync.table.orders',
      JSON.stringify({ rows: [{ _id: 'o1' }] }),
    );
    harness.backend.on('GET', '/sellers/me', () => jsonResponse(401, { error: 'Unauthorized' }));

    await auth.initialize();

    expect(state()).toMatchObject({ isReady: true, isAuthenticated: false });
    expect(tables.readTable('orders')).toEqual([]);
    expect(outbox.outboxSize()).toBe(0);
    expect(harness.syncStore.data.has('kovrin.sync.outbox')).toBe(false);
    expect(harness.localStorage.getItem('seller_data')).toBeNull();
  });

  it.each([
    ['an unreadable seller record', '{', undefined],
    ['a seller record that is not an object', '"seller"', undefined],
    ['an unreadable staff record', JSON.stringify(seller), '{"permissions":'],
  ])('starts signed out from %s', async (_label, sellerText, staffText) => {
    harness.localStorage.setItem('auth_token', 'tok');
    harness.localStorage.setItem('seller_data', sellerText);
    if (staffText !== undefined) harness.localStorage.setItem('staff_data', staffText);
    await auth.initialize();
    expect(state()).toMatchObject({ isReady: true, isAuthenticated: false });
    expect(harness.backend.requests).toEqual([]);
  });
});
