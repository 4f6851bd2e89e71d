import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createIndexedDbStore } from '../platform/keyValueStore';
import { createMemoryKeyValueStore } from '../testing/memoryStores';

type SyncStorageModule = typeof import('./syncStorage');
type ForcedOfflineModule = typeof import('./forcedOffline');

let factory: IDBFactory;
let sync: SyncStorageModule;
let flag: ForcedOfflineModule;

beforeEach(async () => {
  vi.resetModules();
  factory = new IDBFactory();
  vi.stubGlobal('indexedDB', factory);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  sync = await import('./syncStorage');
  flag = await import('./forcedOffline');
});

describe('sync storage', () => {
  it('keeps JSON text under the "kovrin.sync." prefix', async () => {
    expect(await sync.storage.set(sync.KEYS.table('orders'), { rows: [{ _id: 'a' }] })).toBe(true);
    const raw = createIndexedDbStore(factory);
    expect(await raw.get('kovrin.sync.table.orders')).toBe('{"rows":[{"_id":"a"}]}');
    expect(await sync.storage.get('table.orders')).toEqual({ rows: [{ _id: 'a' }] });
  });

  it.each([
    ['an absent key', null],
    ['text that is not JSON', '{"rows": ['],
  ])('reads %s as null', async (_label, stored) => {
    if (stored !== null) await createIndexedDbStore(factory).set('kovrin.sync.meta', stored);
    expect(await sync.storage.get('meta')).toBeNull();
  });

  it('swallows a storage that cannot be opened: reads give null, writes report false', async () => {
    vi.stubGlobal('indexedDB', undefined);
    expect(await sync.storage.get('meta')).toBeNull();
    expect(await sync.storage.set('meta', { lastPulledAt: null })).toBe(false);
    expect(await sync.storage.remove('meta')).toBe(false);
    expect(await sync.storage.setParts('table.orders', ['{"rows":[', ']}'])).toBe(false);
  });

  it('hands a store without parts support the joined text', async () => {
    const set = vi.fn(() => Promise.resolve());
    sync.setSyncKeyValueStore({
      get: () => Promise.resolve(null),
      set,
      remove: set,
      rows: createMemoryKeyValueStore().rows,
      outbox: createMemoryKeyValueStore().outbox,
    });

    expect(await sync.storage.setParts('table.orders', ['{"rows":[', '{"_id":"a"}', ']}'])).toBe(
      true,
    );
    expect(set).toHaveBeenCalledWith(
      'kovrin.sync.table.orders',
      '{"rows":[{"_id":"a"}]}',
      undefined,
    );
  });
});

describe('forced-offline flag', () => {
  async function storeFlag(value: unknown): Promise<void> {
    await createIndexedDbStore(factory).set('kovrin.sync.forced_offline', JSON.stringify(value));
  }

  it.each([
    ['true', true, true],
    ['false', false, false],
    ['the text "true"', false, 'true'],
    ['1', false, 1],
  ])('loads a stored %s as %s', async (_label, expected, stored) => {
    await storeFlag(stored);
    await flag.ensureForcedOfflineHydrated();
    expect(flag.isForcedOffline()).toBe(expected);
  });

  it('tells subscribers when the stored flag turns it on', async () => {
    await storeFlag(true);
    const heard: boolean[] = [];
    flag.subscribeForcedOffline((on) => heard.push(on));
    await flag.ensureForcedOfflineHydrated();
    expect(heard).toEqual([true]);
  });

  it.each([true, false])(
    'keeps a value of %s that was set while the stored flag was being read',
    async (setTo) => {
      await storeFlag(!setTo);
      const read = flag.ensureForcedOfflineHydrated();
      flag.setForcedOffline(setTo);
      await read;
      expect(flag.isForcedOffline()).toBe(setTo);
    },
  );

  it('shares one read between callers and persists a change', async () => {
    const get = vi.spyOn(sync.storage, 'get');
    await Promise.all([flag.ensureForcedOfflineHydrated(), flag.ensureForcedOfflineHydrated()]);
    await flag.ensureForcedOfflineHydrated();
    expect(get).toHaveBeenCalledTimes(1);

    const set = vi.spyOn(sync.storage, 'set');
    flag.setForcedOffline(true);
    flag.setForcedOffline(true);
    expect(set).toHaveBeenCalledTimes(1);
    await set.mock.results[0]?.value;
    expect(await sync.storage.get('forced_offline')).toBe(true);
  });

  it('still tells the other subscribers when one throws', () => {
    const heard: boolean[] = [];
    flag.subscribeForcedOffline(() => {
      throw new Error('broken screen');
    });
    const unsubscribe = flag.subscribeForcedOffline((on) => heard.push(on));
    flag.setForcedOffline(true);
    unsubscribe();
    flag.setForcedOffline(false);
    expect(heard).toEqual([true]);
  });
});
