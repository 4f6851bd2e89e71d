import { forceCloseDatabase, IDBDatabase, IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { BLOB_VALUE_MIN_CHARS, createIndexedDbStore, SYNC_DATABASE_NAME } from './keyValueStore';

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

function writeRaw(factory: IDBFactory, key: string, value: unknown): Promise<void> {
  return new Promise((resolve, reject) => {
    const open = factory.open(SYNC_DATABASE_NAME);
    open.onupgradeneeded = () => {
      open.result.createObjectStore('kv');
    };
    open.onerror = () => {
      reject(open.error ?? new Error('open failed'));
    };
    open.onsuccess = () => {
      const transaction = open.result.transaction('kv', 'readwrite');
      transaction.objectStore('kv').put(value, key);
      transaction.oncomplete = () => {
        open.result.close();
        resolve();
      };
    };
  });
}

/** A table's text as the table store hands it over: rows and commas as separate parts. */
function tableParts(rowCount: number): string[] {
  const parts = ['{"rows":['];
  for (let n = 0; n < rowCount; ++n) {
    if (n > 0) parts.push(',');
    // Text beyond ASCII, so a value that went through UTF-8 must come back unchanged.
    parts.push(JSON.stringify({ _id: `o${n}`, customer: 'Wanjiků Ñjoroge 🧾', note: '"\\' }));
  }
  parts.push(']}');
  return parts;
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

describe('a database of an earlier build, with the key/value store only', () => {
  it('gains the row stores by an upgrade and keeps every stored value', async () => {
    const factory = new IDBFactory();
    await writeRaw(factory, 'kovrin.sync.outbox', '[{"id":"m1"}]');
    const store = createIndexedDbStore(factory, SYNC_DATABASE_NAME, IDBKeyRange);

    await store.rows.write('orders', [{ id: 'o1', at: 0, text: '{"_id":"o1"}' }], []);

    expect(await store.get('kovrin.sync.outbox')).toBe('[{"id":"m1"}]');
    expect(await store.rows.readPage('orders', null, 10)).toEqual([
      { id: 'o1', at: 0, text: '{"_id":"o1"}' },
    ]);
    // Rows of one table only, in id order, a page after the id given.
    await store.rows.write(
      'orders',
      ['o3', 'o2'].map((id) => ({ id, at: 1, text: `{"_id":"${id}"}` })),
      [],
    );
    await store.rows.write('products', [{ id: 'o15', at: 0, text: '{"_id":"o15"}' }], []);
    const page = await store.rows.readPage('orders', 'o1', 10);
    expect(page.map((row) => row.id)).toEqual(['o2', 'o3']);
  });
});

/** A database as the previous build left it: the key/value and row stores, no outbox store. */
function openPreviousBuild(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const open = factory.open(SYNC_DATABASE_NAME, 2);
    open.onupgradeneeded = () => {
      for (const name of ['kv', 'rows', 'tables']) open.result.createObjectStore(name);
    };
    open.onerror = () => {
      reject(open.error ?? new Error('open failed'));
    };
    open.onsuccess = () => {
      resolve(open.result);
    };
  });
}

describe('the outbox of the previous build, one list under one key', () => {
  const OUTBOX_KEY = 'kovrin.sync.outbox';
  const entry = (id: string, at: number) => ({ id, at, text: `{"id":"${id}"}` });

  async function previousBuildProfile(factory: IDBFactory): Promise<void> {
    const db = await openPreviousBuild(factory);
    db.close();
    await writeRaw(factory, OUTBOX_KEY, '[{"id":"m1"},{"id":"m2"}]');
    await writeRaw(factory, 'kovrin.sync.meta', '{}');
  }

  it('is moved into the outbox store, added by an upgrade, once and strictly', async () => {
    const factory = new IDBFactory();
    await previousBuildProfile(factory);
    const store = createIndexedDbStore(factory, SYNC_DATABASE_NAME, IDBKeyRange);
    const transaction = vi.spyOn(IDBDatabase.prototype, 'transaction');

    expect(await store.outbox.moveIn(OUTBOX_KEY, [entry('m1', 0), entry('m2', 1)], null)).toBe(
      true,
    );

    expect(transaction).toHaveBeenLastCalledWith(['kv', 'outbox'], 'readwrite', {
      durability: 'strict',
    });
    expect(await store.outbox.readAll()).toEqual({
      entries: [entry('m1', 0), entry('m2', 1)],
      unreadable: [],
    });
    expect(await store.get(OUTBOX_KEY)).toBeNull();
    expect(await store.get('kovrin.sync.meta')).toBe('{}');
    // A second page that read the list before the move finds the key gone and adds nothing.
    await store.outbox.write([], ['m1']);
    expect(await store.outbox.moveIn(OUTBOX_KEY, [entry('m1', 0), entry('m2', 1)], null)).toBe(
      false,
    );
    expect((await store.outbox.readAll()).entries).toEqual([entry('m2', 1)]);
  });

  it('is left whole, with no record stored, when the move fails part way', async () => {
    const factory = new IDBFactory();
    await previousBuildProfile(factory);
    const store = createIndexedDbStore(factory, SYNC_DATABASE_NAME, IDBKeyRange);
    const aside = { key: 'kovrin.sync.outbox.unreadable.1', text: '[junk' };
    // The second entry has a key IndexedDB refuses: its put throws after the first one's.
    const broken = { id: {} as unknown as string, at: 1, text: '{}' };

    await expect(
      store.outbox.moveIn(OUTBOX_KEY, [entry('m1', 0), broken], aside),
    ).rejects.toThrow();

    expect(await store.get(OUTBOX_KEY)).toBe('[{"id":"m1"},{"id":"m2"}]');
    expect(await store.get(aside.key)).toBeNull();
    expect((await store.outbox.readAll()).entries).toEqual([]);
  });

  it('reads entries in queue order and gives a record that is not an entry as unreadable', async () => {
    const factory = new IDBFactory();
    const store = createIndexedDbStore(factory, SYNC_DATABASE_NAME, IDBKeyRange);
    await store.outbox.write([entry('m1', 3), entry('m0', 3), entry('m2', 1)], []);
    const db = await new Promise<IDBDatabase>((resolve) => {
      const open = factory.open(SYNC_DATABASE_NAME);
      open.onsuccess = () => {
        resolve(open.result);
      };
    });
    await new Promise((resolve) => {
      const transaction = db.transaction('outbox', 'readwrite');
      transaction.objectStore('outbox').put({ rows: 1 }, 'm7');
      transaction.objectStore('outbox').put(entry('m8', 0), 'not-m8');
      transaction.oncomplete = resolve;
    });
    db.close();

    const { entries, unreadable } = await store.outbox.readAll();

    expect(entries.map((stored) => stored.id)).toEqual(['m2', 'm0', 'm1']);
    expect(unreadable).toEqual([
      { key: 'm7', text: '{"rows":1}' },
      { key: 'not-m8', text: JSON.stringify(entry('m8', 0)) },
    ]);
  });
});

describe('values handed over in parts', () => {
  const small = tableParts(3);
  const large = tableParts(2000);

  it('keeps the test tables on either side of the Blob threshold', () => {
    expect(small.join('').length).toBeLessThan(BLOB_VALUE_MIN_CHARS);
    expect(large.join('').length).toBeGreaterThanOrEqual(BLOB_VALUE_MIN_CHARS);
  });

  it.each([
    ['a small value', 'string', small],
    ['a large value', 'Blob', large],
  ])('stores %s as a %s and reads back the joined text unchanged', async (_label, kind, parts) => {
    const factory = new IDBFactory();
    const store = createIndexedDbStore(factory);
    const text = parts.join('');

    await store.setParts?.('kovrin.sync.table.orders', parts);

    const raw = await readRaw(factory, 'kovrin.sync.table.orders');
    expect(kind === 'Blob' ? raw instanceof Blob : typeof raw === 'string').toBe(true);
    expect(await store.get('kovrin.sync.table.orders')).toBe(text);
    expect(JSON.parse(text)).toMatchObject({ rows: expect.any(Array) as unknown });
  });

  it('writes a durable value in parts with strict durability', async () => {
    const factory = new IDBFactory();
    const transaction = vi.spyOn(IDBDatabase.prototype, 'transaction');
    const store = createIndexedDbStore(factory);

    await store.setParts?.('kovrin.sync.table.orders', large, { durable: true });

    expect(transaction).toHaveBeenLastCalledWith('kv', 'readwrite', { durability: 'strict' });
    expect(await readRaw(factory, 'kovrin.sync.table.orders')).toBeInstanceOf(Blob);
  });

  it.each([
    ['a string stored by an earlier build', '{"rows":[{"_id":"p1"}]}', '{"rows":[{"_id":"p1"}]}'],
    ['a Blob', new Blob(['{"rows":[', '{"_id":"p1"}', ']}']), '{"rows":[{"_id":"p1"}]}'],
    ['an empty Blob', new Blob([]), ''],
    ['a value that is neither', { rows: [] }, null],
  ])('reads %s', async (_label, stored, expected) => {
    const factory = new IDBFactory();
    await writeRaw(factory, 'kovrin.sync.table.products', stored);

    expect(await createIndexedDbStore(factory).get('kovrin.sync.table.products')).toBe(expected);
  });

  it('replaces a Blob with a string and a string with a Blob under the same key', async () => {
    const factory = new IDBFactory();
    const store = createIndexedDbStore(factory);

    await store.setParts?.('kovrin.sync.table.orders', large);
    await store.set('kovrin.sync.table.orders', '{"rows":[]}');
    expect(await store.get('kovrin.sync.table.orders')).toBe('{"rows":[]}');
    await store.setParts?.('kovrin.sync.table.orders', large);
    expect(await store.get('kovrin.sync.table.orders')).toBe(large.join(''));
  });
});
