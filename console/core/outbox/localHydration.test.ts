import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { TEST_BASE_URL } from '../testing/fakeBackend';
import { useFakeClock } from '../testing/fakeClock';

type Engine = typeof import('../sync/engine');
type Tables = typeof import('../tables/syncTables');
type Hydration = typeof import('./localHydration');
type Storage = typeof import('../storage/syncStorage');

let harness: Harness;
let engine: Engine;
let tables: Tables;
let hydration: Hydration;
let sync: Storage;

beforeEach(async () => {
  harness = await freshConsole();
  engine = await import('../sync/engine');
  tables = await import('../tables/syncTables');
  hydration = await import('./localHydration');
  sync = await import('../storage/syncStorage');
  useFakeClock();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
  await engine.stopSync();
  vi.useRealTimers();
});

const oldSale = { _id: 'o-old', total: 50, updated_at: '2025-03-04T08:00:00.000Z' };
const lostSale = { _id: 'o-new', total: 100, updated_at: '2025-03-04T08:59:00.000Z' };

function entry(id: string, op: string, row: Record<string, unknown>) {
  return { id, table: 'orders', op, row, client_time: row.updated_at, tries: 0, enqueued_at: 1 };
}

/** What a till killed after queueing, before its table flush, leaves on disk. */
async function storeAfterCrash(queue: unknown[], orders: unknown[]): Promise<void> {
  await harness.syncStore.set('kovrin.sync.outbox', JSON.stringify(queue));
  await harness.syncStore.set('kovrin.sync.table.orders', JSON.stringify({ rows: orders }));
}

/** A till restarting without network. */
async function startOffline(): Promise<void> {
  harness.backend.offline = true;
  await engine.startSync({
    getToken: () => Promise.resolve('token-1'),
    getBaseURL: () => TEST_BASE_URL,
    fetch: harness.backend.fetch,
    openEventSource: null,
    notify: () => undefined,
  });
}

const orderIds = () => tables.readTable('orders').map((row) => row._id);

describe('starting with queued changes that the tables do not show', () => {
  it.each([
    ['a queued sale is shown', [entry('m1', 'upsert', lostSale)], ['o-old', 'o-new']],
    [
      'a queued delete removes its row',
      [entry('m1', 'delete', { _id: 'o-old', deleted_at: 'x', updated_at: 'x' })],
      [],
    ],
  ])('%s after start', async (_label, queue, expected) => {
    await storeAfterCrash(queue, [oldSale]);
    await startOffline();
    expect(orderIds()).toEqual(expected);
  });

  it('still pulls everything when the only cached rows are the queued ones', async () => {
    await storeAfterCrash([entry('m1', 'upsert', lostSale)], []);
    await harness.syncStore.set(
      'kovrin.sync.meta',
      JSON.stringify({ lastPulledAt: '2025-03-01T00:00:00Z' }),
    );
    await startOffline();
    expect(orderIds()).toEqual(['o-new']);
    const pull = harness.backend.requestsTo('GET', '/sync/pull')[0];
    expect(pull?.url.searchParams.has('since')).toBe(false);
  });

  it('shows the queued sale once an outbox that could not be read at first is read', async () => {
    await storeAfterCrash([entry('m1', 'upsert', lostSale)], [oldSale]);
    const disk = harness.syncStore;
    let failing = true;
    sync.setSyncKeyValueStore({
      ...disk,
      get: (key) =>
        failing && key === 'kovrin.sync.outbox'
          ? Promise.reject(new Error('UnknownError'))
          : disk.get(key),
    });
    const outbox = await import('./outbox');

    const loading = hydration.hydrateLocalData();
    await vi.advanceTimersByTimeAsync(outbox.LOAD_RETRY_MS * outbox.LOAD_ATTEMPTS);
    await loading;
    expect(orderIds()).toEqual(['o-old']);

    failing = false;
    await vi.advanceTimersByTimeAsync(outbox.BACKGROUND_LOAD_FIRST_MS);
    expect(orderIds()).toEqual(['o-old', 'o-new']);
  });
});

describe('starting with tables that already show the queue', () => {
  it('changes and writes nothing, however often it is asked', async () => {
    const edited = { ...oldSale, notes: 'reprinted', items: [{ title: 'Sugar', quantity: 1 }] };
    await storeAfterCrash(
      [
        entry('m1', 'upsert', { _id: 'o-old', notes: 'reprinted', items: edited.items }),
        entry('m2', 'delete', { _id: 'o-gone', deleted_at: 'x', updated_at: 'x' }),
      ],
      [edited],
    );
    const write = vi.spyOn(sync.storage, 'setText');

    await Promise.all([hydration.hydrateLocalData(), hydration.hydrateLocalData()]);
    await hydration.hydrateLocalData();
    await vi.advanceTimersByTimeAsync(1000);

    expect(tables.getTableStore('orders').getSnapshot().version).toBe(1);
    expect(write).not.toHaveBeenCalled();
  });
});
