import { forceCloseDatabase, IDBDatabase, IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { createIndexedDbStore, SYNC_DATABASE_NAME } from './keyValueStore';

function readRaw(factory: IDBFactory, key: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const open = factory.open(SYNC_DATABASE_NAME);
    open.onerror = () => {
      reject(open.error ?? new Error('open failed'));
    };
    open.onsuccess = () => {
      const request = open.result.transaction('kv').objectStore('kv').get(key);
      request.onsuccess = () => {
        resolve(request.result);
        open.result.close();
      };
    };
  });
}

describe('IndexedDB key/value store', () => {
  it('stores text under the full key and gives null for a missing key', async () => {
    const store = createIndexedDbStore(new IDBFactory());
    await store.set('kovrin.sync.meta', '{"lastPulledAt":null}');
    expect(await store.get('kovrin.sync.meta')).toBe('{"lastPulledAt":null}');
    expect(await store.get('kovrin.sync.outbox')).toBeNull();
    await store.remove('kovrin.sync.meta');
    expect(await store.get('kovrin.sync.meta')).toBeNull();
  });

  it('resolves a durable write only once another connection can read it', async () => {
    const factory = new IDBFactory();
    const transaction = vi.spyOn(IDBDatabase.prototype, 'transaction');
    const store = createIndexedDbStore(factory);

    await store.set('kovrin.sync.outbox', '[1]', { durable: true });

    expect(transaction).toHaveBeenLastCalledWith('kv', 'readwrite', { durability: 'strict' });
    expect(await readRaw(factory, 'kovrin.sync.outbox')).toBe('[1]');
  });

  it('reopens a connection that the browser closed instead of failing every later call', async () => {
    const factory = new IDBFactory();
    const open = vi.spyOn(factory, 'open');
    const store = createIndexedDbStore(factory);
    await store.set('a', '1');
    const opened = open.mock.results.at(-1)?.value as IDBOpenDBRequest;

    // The package types this parameter as the class; it takes a connection.
    forceCloseDatabase(opened.result as unknown as Parameters<typeof forceCloseDatabase>[0]);

    expect(await store.get('a')).toBe('1');
    await store.set('b', '2');
    expect(await readRaw(factory, 'b')).toBe('2');
  });
});
