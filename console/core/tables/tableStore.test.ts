import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../testing/fakeBackend';
import { useFakeClock } from '../testing/fakeClock';
import { createIndexedDbStore } from '../platform/keyValueStore';
import { createMemoryKeyValueStore } from '../testing/memoryStores';
import type { StoredRow } from '../platform/tableRowStore';
import { readStoredTable } from '../testing/storedTables';
import type { Row } from './rows';

type Tables = typeof import('./syncTables');
type Storage = typeof import('../storage/syncStorage');

let tables: Tables;
let sync: Storage;
let factory: IDBFactory;

/** Fresh console modules on this test's database, as a restart of the till loads them. */
async function startConsole(): Promise<void> {
  vi.resetModules();
  sync = await import('../storage/syncStorage');
  // Bound to this test's database, so a write still pending from an earlier test's
  // modules cannot land in it.
  sync.setSyncKeyValueStore(createIndexedDbStore(factory, undefined, IDBKeyRange));
  tables = await import('./syncTables');
}

beforeEach(async () => {
  factory = new IDBFactory();
  await startConsole();
});

afterEach(() => {
  vi.useRealTimers();
});

function rowsOf(name: Parameters<Tables['readTable']>[0]): Row[] {
  return tables.readTable(name);
}

/** The table, rows stored and ids removed of the last write seen by a spy on `tableRows.write`. */
function lastWrite(spy: { mock: { calls: unknown[][] } }): unknown[] {
  const call = spy.mock.calls.at(-1);
  if (call === undefined) return [];
  const [table, puts, deletes] = call as [string, StoredRow[], string[]];
  return [table, puts.map((row) => JSON.parse(row.text) as unknown), deletes];
}

/** A table stored whole under one key, as earlier builds stored it. */
async function storeWholeTable(name: string, rows: unknown[]): Promise<void> {
  await sync.storage.set(sync.KEYS.table(name), { rows });
}

function storedTable(name: string): Promise<Row[] | null> {
  return readStoredTable(sync.tableRows, name);
}

describe('merging backend rows', () => {
  const cached = { _id: 'p1', title: 'Sugar 1kg', stock: 4, updated_at: '2025-03-04T09:00:00Z' };

  it.each([
    ['an older row', false, '2025-03-04T08:59:59Z'],
    ['a row with the same updated_at', true, '2025-03-04T09:00:00Z'],
    ['a newer row', true, '2025-03-04T09:00:01Z'],
    ['a row without updated_at', false, undefined],
  ])('against the cached row, %s replaces it: %s', (_label, taken, updatedAt) => {
    const products = tables.getTableStore('products');
    products.applyRows([cached]);
    const incoming = { _id: 'p1', title: 'Sugar 2kg', updated_at: updatedAt };

    expect(products.applyRows([incoming])).toBe(taken);
    // A taken row replaces the cached one whole: no field of the old row survives.
    expect(rowsOf('products')).toEqual([taken ? incoming : cached]);
  });

  it('takes any row over a cached row that has no updated_at', () => {
    const products = tables.getTableStore('products');
    products.applyLocal('upsert', { _id: 'p1', title: 'local' });
    expect(products.applyRows([{ _id: 'p1', title: 'server', updated_at: '' }])).toBe(true);
    expect(rowsOf('products')).toEqual([{ _id: 'p1', title: 'server', updated_at: '' }]);
  });

  it('removes the row of a tombstone and does not store the tombstone', () => {
    const orders = tables.getTableStore('orders');
    orders.applyRows([cached, { _id: 'o2', updated_at: '2025-03-04T09:00:00Z' }]);
    expect(orders.applyRows([{ _id: 'p1', deleted_at: '2025-03-04T10:00:00Z' }])).toBe(true);
    expect(rowsOf('orders').map((row) => row._id)).toEqual(['o2']);
  });

  it('makes no new snapshot when nothing changes', () => {
    const orders = tables.getTableStore('orders');
    orders.applyRows([cached]);
    const before = orders.getSnapshot();
    const listener = vi.fn();
    orders.subscribe(listener);

    expect(orders.applyRows([])).toBe(false);
    expect(orders.applyRows([{ title: 'no id' }, { _id: '', title: 'empty id' }])).toBe(false);
    expect(orders.applyRows([{ _id: 'gone', deleted_at: '2025-03-04T10:00:00Z' }])).toBe(false);
    expect(orders.getSnapshot()).toBe(before);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe('local changes', () => {
  it('lays the given fields over the cached row and keeps the others', () => {
    const products = tables.getTableStore('products');
    products.applyRows([{ _id: 'p1', title: 'Sugar', price: 150, stock: 4, updated_at: 'z' }]);
    products.applyLocal('upsert', { _id: 'p1', stock: 3 });
    expect(rowsOf('products')).toEqual([
      { _id: 'p1', title: 'Sugar', price: 150, stock: 3, updated_at: 'z' },
    ]);

    products.applyLocal('delete', { _id: 'p1', deleted_at: 'now', updated_at: 'now' });
    expect(rowsOf('products')).toEqual([]);
  });

  it('publishes a new snapshot with a higher version on every change', () => {
    const customers = tables.getTableStore('customers');
    const listener = vi.fn();
    customers.subscribe(listener);
    const first = customers.getSnapshot();
    customers.applyLocal('upsert', { _id: 'c1' });
    const second = customers.getSnapshot();
    expect(second).not.toBe(first);
    expect(second.version).toBeGreaterThan(first.version);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe('loading every table', () => {
  it('loads the table of the first screen alone before the others start', async () => {
    const events: string[] = [];
    const read = sync.tableRows.readAll.bind(sync.tableRows);
    vi.spyOn(sync.tableRows, 'readAll').mockImplementation(async (table, parts) => {
      events.push(`start ${table}`);
      const done = await read(table, parts);
      events.push(`end ${table}`);
      return done;
    });
    await tables.hydrateAll('customers');
    const customersLoaded = events.indexOf('end customers');
    expect(events.slice(0, customersLoaded + 1)).toEqual(['start customers', 'end customers']);
    expect(events.filter((event) => event.startsWith('end'))).toHaveLength(
      tables.SYNC_TABLES.length,
    );
  });
});

describe('persistence', () => {
  it('writes three changes made within 100 ms once, 200 ms after the first', async () => {
    await tables.hydrateAll();
    useFakeClock();
    const set = vi.spyOn(sync.tableRows, 'write');
    const products = tables.getTableStore('products');

    products.applyLocal('upsert', { _id: 'a' });
    await vi.advanceTimersByTimeAsync(50);
    products.applyLocal('upsert', { _id: 'b' });
    await vi.advanceTimersByTimeAsync(50);
    products.applyRows([{ _id: 'c', updated_at: 'x' }]);
    await vi.advanceTimersByTimeAsync(99);
    expect(set).not.toHaveBeenCalled();

    await vi.advanceTimersByTimeAsync(1);
    expect(set).toHaveBeenCalledTimes(1);
    expect(lastWrite(set)).toEqual([
      'products',
      [{ _id: 'a' }, { _id: 'b' }, { _id: 'c', updated_at: 'x' }],
      [],
    ]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(set).toHaveBeenCalledTimes(1);
  });

  it('loads stored rows, skipping rows without an _id, a later duplicate winning', async () => {
    await storeWholeTable('customers', [
      { _id: 'c1', name: 'Amina' },
      { name: 'no id' },
      { _id: 'c2', name: 'Otieno' },
      { _id: 'c1', name: 'Amina W.' },
    ]);
    const listener = vi.fn();
    tables.getTableStore('customers').subscribe(listener);

    await tables.hydrateAll();

    expect(rowsOf('customers')).toEqual([
      { _id: 'c1', name: 'Amina W.' },
      { _id: 'c2', name: 'Otieno' },
    ]);
    expect(tables.getTableStore('customers').getSnapshot().version).toBe(1);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a value without rows', { items: [] }],
    ['rows that are not a list', { rows: 'x' }],
  ])('starts empty from %s', async (_label, stored) => {
    await sync.storage.set('table.staff', stored);
    await tables.hydrateAll();
    expect(rowsOf('staff')).toEqual([]);
    expect(tables.getTableStore('staff').getSnapshot().version).toBe(1);
  });

  it('lets a pull page that lands during hydration win, keeping the stored rows it did not touch', async () => {
    await storeWholeTable('products', [
      { _id: 'p1', title: 'stored', updated_at: '2025-03-01T00:00:00Z' },
      { _id: 'p2', title: 'untouched', updated_at: '2025-03-01T00:00:00Z' },
    ]);
    const products = tables.getTableStore('products');

    const hydration = products.hydrate();
    products.applyRows([
      { _id: 'p1', title: 'pulled', updated_at: '2025-03-04T00:00:00Z' },
      { _id: 'p3', title: 'new', updated_at: '2025-03-04T00:00:00Z' },
    ]);
    await hydration;

    expect(rowsOf('products').map((row) => [row._id, row.title])).toEqual([
      ['p1', 'pulled'],
      ['p2', 'untouched'],
      ['p3', 'new'],
    ]);
  });

  it('loads the stored rows under a sale recorded before a slow hydration, and only then writes', async () => {
    await storeWholeTable('orders', [{ _id: 'o-old', total: 50 }]);
    useFakeClock();
    const read = vi.spyOn(sync.storage, 'read');
    const slowDisk = deferred<undefined>();
    read.mockImplementationOnce(async (name) => {
      await slowDisk.promise;
      read.mockRestore();
      return sync.storage.read(name);
    });
    const set = vi.spyOn(sync.tableRows, 'write');
    const orders = tables.getTableStore('orders');

    orders.applyLocal('upsert', { _id: 'o-new', total: 100 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(set).not.toHaveBeenCalled();

    slowDisk.resolve(undefined);
    await vi.waitFor(() => {
      expect(rowsOf('orders').map((row) => row._id)).toEqual(['o-old', 'o-new']);
    });
    await vi.advanceTimersByTimeAsync(200);
    // The stored row was moved in as it was; only the sale is written.
    expect(set).toHaveBeenCalledTimes(1);
    expect(lastWrite(set)).toEqual(['orders', [{ _id: 'o-new', total: 100 }], []]);
    vi.useRealTimers();
    expect(await storedTable('orders')).toEqual([
      { _id: 'o-old', total: 50 },
      { _id: 'o-new', total: 100 },
    ]);
  });

  it('drops the stored rows when the table is cleared while they are read', async () => {
    await storeWholeTable('orders', [{ _id: 'o1' }]);
    const orders = tables.getTableStore('orders');
    const hydration = orders.hydrate();
    await orders.clear();
    await hydration;
    expect(rowsOf('orders')).toEqual([]);
    expect(await sync.storage.get('table.orders')).toBeNull();
    expect(await storedTable('orders')).toBeNull();
  });
});

describe('clearAllTables', () => {
  it('moves the cache generation on and removes every table key', async () => {
    for (const name of tables.SYNC_TABLES) await storeWholeTable(name, [{ _id: `${name}-1` }]);
    await tables.hydrateAll();
    const generation = tables.getCacheGeneration();

    await tables.clearAllTables();

    expect(tables.getCacheGeneration()).toBe(generation + 1);
    for (const name of tables.SYNC_TABLES) {
      expect(rowsOf(name)).toEqual([]);
      expect(await storedTable(name)).toBeNull();
    }
  });

  it('cancels a pending write so the removed key does not come back', async () => {
    await tables.hydrateAll();
    useFakeClock();
    tables.getTableStore('orders').applyLocal('upsert', { _id: 'o1' });
    const cleared = tables.clearAllTables();
    await vi.advanceTimersByTimeAsync(500);
    vi.useRealTimers();
    await cleared;
    expect(await storedTable('orders')).toBeNull();
  });
});

describe('a table stored whole by an earlier build', () => {
  const OUTBOX_TEXT = JSON.stringify([
    { id: 'sale-1', table: 'orders', op: 'upsert', row: { _id: 'o-sale' } },
  ]);
  // More rows than one read brings, in an order that is not the order of their ids.
  const orders = Array.from({ length: 1234 }, (_, n) => ({
    _id: `o${(n * 7919) % 1234}`,
    total: n,
    notes: 'Wanjikũ 🧾',
  }));

  /** The note the move leaves, read past the console's modules. */
  function moveNote(table: string): Promise<unknown> {
    return new Promise((resolve, reject) => {
      const open = factory.open('kovrin-sync');
      open.onerror = () => {
        reject(open.error ?? new Error('could not open kovrin-sync'));
      };
      open.onsuccess = () => {
        const read = open.result.transaction('tables').objectStore('tables').get(table);
        read.onsuccess = () => {
          open.result.close();
          resolve(typeof read.result === 'string' ? JSON.parse(read.result) : read.result);
        };
      };
    });
  }

  beforeEach(async () => {
    await storeWholeTable('orders', orders);
    await sync.storage.setText('outbox', OUTBOX_TEXT, { durable: true });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it('is moved into rows once, in its order, and the outbox is left as it was', async () => {
    await tables.hydrateAll();
    expect(rowsOf('orders')).toEqual(orders);
    expect(await sync.storage.get('table.orders')).toBeNull();
    expect(await moveNote('orders')).toMatchObject({ moved_rows: orders.length });
    expect(await storedTable('orders')).toEqual(orders);

    await startConsole();
    await tables.hydrateAll();
    expect(rowsOf('orders')).toEqual(orders);
    expect(await sync.storage.read('outbox')).toMatchObject({ text: OUTBOX_TEXT });
  });

  it('stays whole when the move dies before it commits, and the next start moves it', async () => {
    const moveIn = sync.tableRows.moveIn.bind(sync.tableRows);
    vi.spyOn(sync.tableRows, 'moveIn').mockImplementationOnce((table, rows) => {
      // A record that cannot be stored, halfway: the transaction aborts after it has
      // put the rows before it, as a kill in the middle of the move would leave it.
      const broken = {
        id: 'o-broken',
        at: 0,
        get text(): string {
          throw new Error('the page died');
        },
      };
      return moveIn(table, [...rows.slice(0, 600), broken, ...rows.slice(600)]);
    });

    await tables.hydrateAll();
    // This page still shows the table it could not move.
    expect(rowsOf('orders')).toEqual(orders);
    expect(await storedTable('orders')).toBeNull();
    expect(await sync.storage.get('table.orders')).toEqual({ rows: orders });

    await startConsole();
    await tables.hydrateAll();
    expect(rowsOf('orders')).toEqual(orders);
    expect(await storedTable('orders')).toEqual(orders);
    expect(await sync.storage.get('table.orders')).toBeNull();
    expect(await sync.storage.read('outbox')).toMatchObject({ text: OUTBOX_TEXT });
  });

  it('does not bring back a row removed after another page moved the table first', async () => {
    const store = tables.getTableStore('orders');
    await store.hydrate();
    const gone = orders[5]?._id ?? '';
    store.applyRows([{ _id: gone, deleted_at: '2025-03-04T10:00:00Z' }]);
    await store.flushNow();

    // A second page read the whole table before the first moved it, and moves it now.
    await sync.tableRows.moveIn(
      'orders',
      orders.map((row, at) => ({ id: row._id, at, text: JSON.stringify(row) })),
    );

    const ids = (await storedTable('orders'))?.map((row) => row._id);
    expect(ids).toHaveLength(orders.length - 1);
    expect(ids).not.toContain(gone);
  });

  it('yields to rows already stored as rows, which are newer', async () => {
    const store = tables.getTableStore('products');
    await store.hydrate();
    store.applyRows([{ _id: 'p1', title: 'Sugar 2kg', updated_at: 'b' }]);
    await store.flushNow();
    await storeWholeTable('products', [
      { _id: 'p1', title: 'Sugar 1kg', updated_at: 'a' },
      { _id: 'p2', title: 'Unga', updated_at: 'a' },
    ]);

    await startConsole();
    await tables.hydrateAll();
    expect(rowsOf('products').map((row) => row.title)).toEqual(['Sugar 2kg', 'Unga']);
  });
});

describe('stored rows over a restart', () => {
  it('come back in the order the page had them, with every change written once', async () => {
    await tables.hydrateAll();
    const orders = tables.getTableStore('orders');
    orders.applyRows([
      { _id: 'o3', updated_at: 'a' },
      { _id: 'o1', updated_at: 'a' },
      { _id: 'o2', updated_at: 'a' },
    ]);
    await orders.flushNow();
    orders.applyLocal('upsert', { _id: 'o0', total: 5 });
    orders.applyLocal('upsert', { _id: 'o1', total: 7 });
    orders.applyLocal('delete', { _id: 'o2' });
    await orders.flushNow();

    await startConsole();
    await tables.hydrateAll();
    expect(rowsOf('orders')).toEqual([
      { _id: 'o3', updated_at: 'a' },
      { _id: 'o1', updated_at: 'a', total: 7 },
      { _id: 'o0', total: 5 },
    ]);
  });

  it('a pull of many rows is written in bounded transactions, every row of it', async () => {
    const disk = createMemoryKeyValueStore();
    sync.setSyncKeyValueStore(disk);
    await tables.hydrateAll();
    const write = vi.spyOn(disk.rows, 'write');
    const products = tables.getTableStore('products');
    products.applyRows(Array.from({ length: 1200 }, (_, n) => ({ _id: `p${n}`, updated_at: 'a' })));
    await products.flushNow();

    expect(write.mock.calls.map(([, puts]) => puts.length)).toEqual([500, 500, 200]);
    expect(disk.tableRows.get('products')?.size).toBe(1200);
  });

  it('include a change whose write failed, written again with the next change', async () => {
    const disk = createMemoryKeyValueStore();
    sync.setSyncKeyValueStore(disk);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await tables.hydrateAll();
    const orders = tables.getTableStore('orders');

    disk.failWrites = true;
    orders.applyLocal('upsert', { _id: 'o1', total: 1 });
    await orders.flushNow();
    expect(disk.tableRows.get('orders')?.size ?? 0).toBe(0);

    disk.failWrites = false;
    orders.applyLocal('upsert', { _id: 'o2', total: 2 });
    await orders.flushNow();
    expect([...(disk.tableRows.get('orders')?.keys() ?? [])].sort()).toEqual(['o1', 'o2']);
  });
});

describe('a pull stored in packs', () => {
  /** The keys of every record of the rows store, read past the console's modules. */
  function storedKeys(): Promise<IDBValidKey[]> {
    return new Promise((resolve, reject) => {
      const open = factory.open('kovrin-sync');
      open.onerror = () => {
        reject(open.error ?? new Error('could not open kovrin-sync'));
      };
      open.onsuccess = () => {
        const read = open.result.transaction('rows').objectStore('rows').getAllKeys();
        read.onsuccess = () => {
          open.result.close();
          resolve(read.result);
        };
      };
    });
  }
  const packKeys = async () =>
    (await storedKeys()).filter((key) => Array.isArray((key as unknown[])[1]));
  const rowKeys = async () =>
    (await storedKeys()).filter((key) => !Array.isArray((key as unknown[])[1]));

  // More rows than one pack holds, in an order that is not the order of their ids.
  const pulled = (count: number, updatedAt: string) =>
    Array.from({ length: count }, (_, n) => ({
      _id: `p${(n * 7919) % count}`,
      title: `Unga ${(n * 7919) % count}`,
      updated_at: updatedAt,
    }));

  async function restart(): Promise<void> {
    await startConsole();
    await tables.hydrateAll();
  }

  it('is stored as a few packs and loads back in its order', async () => {
    await tables.hydrateAll();
    const rows = pulled(1234, 'a');
    const products = tables.getTableStore('products');
    products.applyRows(rows);
    await products.flushNow();
    expect(await packKeys()).toHaveLength(3);
    expect(await rowKeys()).toHaveLength(0);
    expect(await storedTable('products')).toEqual(rows);

    await restart();
    expect(rowsOf('products')).toEqual(rows);
  });

  it('keeps later changes to packed rows over a restart, and drops packs nothing needs', async () => {
    await tables.hydrateAll();
    const products = tables.getTableStore('products');
    products.applyRows(pulled(600, 'a'));
    await products.flushNow();
    // A sale's stock change and a removal each store a record of their own.
    products.applyLocal('upsert', { _id: 'p5', stock: 3 });
    products.applyLocal('delete', { _id: 'p7' });
    await products.flushNow();
    expect(await packKeys()).toHaveLength(2);
    expect(await rowKeys()).toHaveLength(2);

    await restart();
    const loaded = tables.getTableStore('products').getSnapshot().rows;
    expect(loaded.get('p5')).toEqual({ _id: 'p5', title: 'Unga 5', updated_at: 'a', stock: 3 });
    expect(loaded.has('p7')).toBe(false);
    expect(loaded.size).toBe(599);

    // A later pull of every row, p7 back among them, supersedes both packs and records.
    tables.getTableStore('products').applyRows(pulled(600, 'b'));
    await tables.getTableStore('products').flushNow();
    expect(await packKeys()).toHaveLength(2);
    expect(await rowKeys()).toHaveLength(0);
    const held = rowsOf('products');
    expect(held).toHaveLength(600);

    await restart();
    expect(rowsOf('products')).toEqual(held);
  });

  it('forgets a removed row once the last pack holding it is gone', async () => {
    await tables.hydrateAll();
    const products = tables.getTableStore('products');
    products.applyRows(pulled(150, 'a'));
    await products.flushNow();
    products.applyLocal('delete', { _id: 'p1' });
    await products.flushNow();
    // Every other row moves to a new pack: the old one holds only the removed row.
    products.applyRows(pulled(150, 'b').filter((row) => row._id !== 'p1'));
    await products.flushNow();
    expect(await packKeys()).toHaveLength(1);
    expect(await rowKeys()).toHaveLength(0);

    await restart();
    expect(rowsOf('products')).toHaveLength(149);
    expect(tables.getTableStore('products').getSnapshot().rows.has('p1')).toBe(false);
  });

  it('writes a pack again after a failed write, superseding the record it had not yet', async () => {
    await tables.hydrateAll();
    const products = tables.getTableStore('products');
    products.applyRows(pulled(150, 'a'));
    await products.flushNow();
    products.applyLocal('upsert', { _id: 'p1', stock: 2 });
    await products.flushNow();
    expect(await rowKeys()).toHaveLength(1);

    vi.spyOn(sync.tableRows, 'writePacked').mockResolvedValueOnce(false);
    products.applyRows(pulled(150, 'b'));
    await products.flushNow();
    // Not stored: the next change writes the pull again, and drops p1's older record.
    products.applyLocal('upsert', { _id: 'p2', stock: 5 });
    await products.flushNow();
    expect(await rowKeys()).toHaveLength(0);

    await restart();
    const loaded = tables.getTableStore('products').getSnapshot().rows;
    expect(loaded.get('p1')).toEqual({ _id: 'p1', title: 'Unga 1', updated_at: 'b' });
    expect(loaded.size).toBe(150);
  });

  it('lets a row record that another page stored late win over a pack only when it is newer', async () => {
    /** Stores a row record the way another page's flush would, past this page's modules. */
    function storeRecord(row: { _id: string; updated_at: string }): Promise<void> {
      return new Promise((resolve, reject) => {
        const open = factory.open('kovrin-sync');
        open.onerror = () => {
          reject(open.error ?? new Error('could not open kovrin-sync'));
        };
        open.onsuccess = () => {
          const transaction = open.result.transaction('rows', 'readwrite');
          transaction
            .objectStore('rows')
            .put({ id: row._id, at: 0, text: JSON.stringify(row) }, ['products', row._id]);
          transaction.oncomplete = () => {
            open.result.close();
            resolve();
          };
        };
      });
    }
    await tables.hydrateAll();
    const products = tables.getTableStore('products');
    products.applyRows(pulled(150, 'b'));
    await products.flushNow();
    await storeRecord({ _id: 'p3', updated_at: 'a' });
    await storeRecord({ _id: 'p4', updated_at: 'c' });

    await restart();
    const loaded = tables.getTableStore('products').getSnapshot().rows;
    expect(loaded.get('p3')).toEqual({ _id: 'p3', title: 'Unga 3', updated_at: 'b' });
    expect(loaded.get('p4')).toEqual({ _id: 'p4', updated_at: 'c' });
    expect(loaded.size).toBe(150);
  });

  it('is removed with the table on sign-out', async () => {
    await tables.hydrateAll();
    tables.getTableStore('products').applyRows(pulled(300, 'a'));
    await tables.getTableStore('products').flushNow();
    await tables.clearAllTables();
    expect(await storedKeys()).toEqual([]);
    await restart();
    expect(rowsOf('products')).toEqual([]);
  });
});

describe('writing a large table', () => {
  interface HeldWrite {
    table: string;
    puts: readonly StoredRow[];
    deletes: readonly string[];
    land: () => void;
  }

  /** A store whose row writes wait until the test lands them, as a slow disk would. */
  async function slowDisk(): Promise<HeldWrite[]> {
    const writes: HeldWrite[] = [];
    const disk = createMemoryKeyValueStore();
    sync.setSyncKeyValueStore({
      ...disk,
      rows: {
        ...disk.rows,
        write: (table, puts, deletes) =>
          new Promise<void>((resolve) => {
            writes.push({ table, puts, deletes, land: resolve });
          }),
      },
    });
    await tables.hydrateAll();
    return writes;
  }

  const idsIn = (write: HeldWrite | undefined) => write?.puts.map((row) => row.id);
  const rowsIn = (write: HeldWrite | undefined) =>
    write?.puts.map((row) => JSON.parse(row.text) as unknown);

  afterEach(async () => {
    (await import('./workSlices')).setWorkSlices(null);
  });

  it('starts no second write while one runs, then writes everything changed meanwhile once', async () => {
    const writes = await slowDisk();
    useFakeClock();
    const orders = tables.getTableStore('orders');

    orders.applyLocal('upsert', { _id: 'o1' });
    await vi.advanceTimersByTimeAsync(200);
    expect(writes).toHaveLength(1);

    for (const id of ['o2', 'o3', 'o4']) {
      orders.applyLocal('upsert', { _id: id });
      await vi.advanceTimersByTimeAsync(300);
    }
    expect(writes).toHaveLength(1);

    writes[0]?.land();
    await vi.advanceTimersByTimeAsync(200);
    writes[1]?.land();
    await vi.advanceTimersByTimeAsync(1000);

    expect(writes.map(idsIn)).toEqual([['o1'], ['o2', 'o3', 'o4']]);
  });

  it('flushes now: settles only once every change made so far is on disk', async () => {
    const writes = await slowDisk();
    const orders = tables.getTableStore('orders');
    orders.applyLocal('upsert', { _id: 'o1' });
    let settled = false;
    const flushed = orders.flushNow().then(() => {
      settled = true;
    });
    await vi.waitFor(() => {
      expect(writes).toHaveLength(1);
    });
    // A change while the first write runs needs a second write before it settles.
    orders.applyLocal('upsert', { _id: 'o2' });
    writes[0]?.land();
    await vi.waitFor(() => {
      expect(writes).toHaveLength(2);
    });
    expect(settled).toBe(false);
    writes[1]?.land();
    await flushed;
    expect(writes.map(idsIn)).toEqual([['o1'], ['o2']]);
  });

  it('writes the rows it started with when the table changes while the records are made', async () => {
    const writes = await slowDisk();
    useFakeClock();
    const slices = await import('./workSlices');
    const go = deferred<undefined>();
    // Every row is a slice of its own, and the page's turn lasts until the test says go.
    slices.setWorkSlices(() => ({ sliceUsedUp: () => true, nextSlice: () => go.promise }));
    const orders = tables.getTableStore('orders');
    orders.applyRows([
      { _id: 'o1', total: 1, updated_at: 'a' },
      { _id: 'o2', total: 2, updated_at: 'a' },
    ]);
    await vi.advanceTimersByTimeAsync(200);

    orders.applyLocal('upsert', { _id: 'o1', total: 10 });
    orders.applyLocal('delete', { _id: 'o2' });
    go.resolve(undefined);
    await vi.waitFor(() => {
      expect(writes).toHaveLength(1);
    });
    writes[0]?.land();
    await vi.advanceTimersByTimeAsync(200);

    expect(writes.map((write) => [rowsIn(write), write.deletes])).toEqual([
      [
        [
          { _id: 'o1', total: 1, updated_at: 'a' },
          { _id: 'o2', total: 2, updated_at: 'a' },
        ],
        [],
      ],
      [[{ _id: 'o1', total: 10, updated_at: 'a' }], ['o2']],
    ]);
  });

  it('stores each row as exactly its JSON text, placed in map order', async () => {
    const writes = await slowDisk();
    useFakeClock();
    const rows = [
      { _id: 'p2', title: 'Unga "Jogoo" 2kg', tags: ['flour', 'ñ', '\u2028'], price: 1e21 },
      { _id: 'p1', nested: { a: [1, { b: null }], empty: {} }, note: 'line\nbreak' },
      { _id: 'p3', skipped: undefined, when: new Date(0) } as unknown as Row,
    ];
    tables.getTableStore('products').applyRows(rows);
    await vi.advanceTimersByTimeAsync(200);
    expect(writes[0]?.puts).toEqual(
      rows.map((row, at) => ({ id: row._id, at, text: JSON.stringify(row) })),
    );
  });

  it('stringifies and writes only the rows that changed since the last write', async () => {
    const writes = await slowDisk();
    useFakeClock();
    const products = tables.getTableStore('products');
    products.applyRows(
      Array.from({ length: 50 }, (_, n) => ({ _id: `p${n}`, stock: n, updated_at: 'a' })),
    );
    await vi.advanceTimersByTimeAsync(200);
    writes[0]?.land();
    const stringify = vi.spyOn(JSON, 'stringify');

    products.applyLocal('upsert', { _id: 'p7', stock: 0 });
    // An older row changes nothing and is not written.
    products.applyRows([
      { _id: 'p50', stock: 1, updated_at: 'b' },
      { _id: 'p8', stock: 99, updated_at: '0' },
    ]);
    await vi.advanceTimersByTimeAsync(200);

    const rowsStringified = stringify.mock.calls.map(([value]) => (value as Row)._id);
    stringify.mockRestore();
    expect(rowsStringified).toEqual(['p7', 'p50']);
    expect(writes[1]?.puts.map(({ id, at }) => [id, at])).toEqual([
      ['p7', 7],
      ['p50', 50],
    ]);
    expect(rowsIn(writes[1])?.[0]).toEqual({ _id: 'p7', stock: 0, updated_at: 'a' });
  });
});
