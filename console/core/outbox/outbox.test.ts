import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createIndexedDbStore } from '../platform/keyValueStore';

type Outbox = typeof import('./outbox');
type Edits = typeof import('./offlineEdits');
type Tables = typeof import('../tables/syncTables');

let factory: IDBFactory;
let outbox: Outbox;
let edits: Edits;
let tables: Tables;

beforeEach(async () => {
  vi.resetModules();
  factory = new IDBFactory();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(createIndexedDbStore(factory));
  outbox = await import('./outbox');
  edits = await import('./offlineEdits');
  tables = await import('../tables/syncTables');
});

/** What another connection to the database sees, i.e. what survives a crash now. */
async function onDisk(): Promise<unknown> {
  const text = await createIndexedDbStore(factory).get('kovrin.sync.outbox');
  return text === null ? null : JSON.parse(text);
}

const sale = (id: string, total = 100) => ({ _id: id, total, updated_at: '2025-03-04T09:00:00Z' });

describe('enqueue', () => {
  it('applies the change to its table at once and resolves once the queue is on disk', async () => {
    await outbox.hydrateOutbox();
    const queued = outbox.enqueue({ id: 'm1', table: 'orders', op: 'upsert', row: sale('o1') });
    expect(tables.readTable('orders')).toEqual([sale('o1')]);

    const entry = await queued;

    expect(entry).toMatchObject({ id: 'm1', table: 'orders', op: 'upsert', tries: 0 });
    expect(await onDisk()).toEqual([
      {
        id: 'm1',
        table: 'orders',
        op: 'upsert',
        row: sale('o1'),
        client_time: entry.client_time,
        tries: 0,
        enqueued_at: entry.enqueued_at,
      },
    ]);
  });

  it('folds a second edit of the same product into the first entry, keeping its id and place', async () => {
    await edits.saveProductEditOffline('p1', { price: 120 });
    await outbox.enqueue({ table: 'customers', op: 'upsert', row: { _id: 'c1' } });
    await outbox.markFailed([outbox.outboxSnapshot()[0]?.id ?? ''], 'HTTP 500');
    const first = outbox.outboxSnapshot()[0];

    await edits.saveProductEditOffline('p1', { stock: 7 });

    const entries = outbox.outboxSnapshot();
    expect(entries.map((entry) => entry.table)).toEqual(['products', 'customers']);
    expect(entries[0]).toMatchObject({ id: first?.id, tries: 0, last_error: 'HTTP 500' });
    expect(entries[0]?.row).toMatchObject({ _id: 'p1', price: 120, stock: 7 });
  });

  it('replaces a pending upsert with a later delete of the same row', async () => {
    await edits.saveProductEditOffline('p1', { price: 120 });
    await edits.deleteProductOffline('p1');

    const entries = outbox.outboxSnapshot();
    expect(entries).toHaveLength(1);
    expect(entries[0]?.op).toBe('delete');
    expect(Object.keys(entries[0]?.row ?? {}).sort()).toEqual(['_id', 'deleted_at', 'updated_at']);
    expect(tables.readTable('products')).toEqual([]);
  });

  it('reports a sale that could not be written to disk instead of claiming it is saved', async () => {
    const sync = await import('../storage/syncStorage');
    vi.spyOn(sync.storage, 'set').mockResolvedValue(false);
    const result = await outbox.enqueueAndSave({ table: 'orders', op: 'upsert', row: sale('o1') });
    expect(result.savedToDisk).toBe(false);
    expect(outbox.outboxSavedToDisk()).toBe(false);
    expect(outbox.outboxSize()).toBe(1);
  });
});

describe('a change folded into an entry whose push is in flight', () => {
  it('stays queued under a new mutation id when the push of the older version ends', async () => {
    await outbox.enqueue({
      id: 'm-price',
      table: 'products',
      op: 'upsert',
      row: { _id: 'p1', price: 120 },
    });
    await outbox.enqueue({
      id: 'm-other',
      table: 'products',
      op: 'upsert',
      row: { _id: 'p2', price: 50 },
    });
    const sent = outbox.nextBatch(25);

    await outbox.enqueue({ table: 'products', op: 'upsert', row: { _id: 'p1', price: 130 } });
    const superseded = await outbox.releaseSuperseded(sent);
    await outbox.removeByIds(['m-price', 'm-other']);

    expect([...superseded]).toEqual(['m-price']);
    const [left, ...rest] = outbox.outboxSnapshot();
    expect(rest).toEqual([]);
    expect(left?.row).toEqual({ _id: 'p1', price: 130 });
    // The backend has seen m-price: the newer row under that id would be a duplicate.
    expect(left?.id).not.toBe('m-price');
    expect((await onDisk()) as { id: string }[]).toEqual([
      expect.objectContaining({ id: left?.id }),
    ]);
  });

  it('leaves entries that did not change alone', async () => {
    await outbox.enqueue({ id: 'm1', table: 'orders', op: 'upsert', row: sale('o1') });
    const superseded = await outbox.releaseSuperseded(outbox.nextBatch(25));
    expect(superseded.size).toBe(0);
    expect(outbox.outboxSnapshot()[0]?.id).toBe('m1');
  });
});

describe('loading the stored queue', () => {
  async function storeQueue(value: unknown): Promise<void> {
    await createIndexedDbStore(factory).set('kovrin.sync.outbox', JSON.stringify(value));
  }

  it('keeps only well-formed entries', async () => {
    const good = {
      id: 'm1',
      table: 'orders',
      op: 'upsert',
      row: sale('o1'),
      client_time: 't',
      tries: 2,
      enqueued_at: 5,
    };
    await storeQueue([
      good,
      { id: 'm2', table: 'orders', op: 'upsert' },
      { id: 'm3', table: 'invoices', op: 'upsert', row: { _id: 'x' } },
      { id: '', table: 'orders', op: 'delete', row: { _id: 'y' } },
      'junk',
    ]);
    await outbox.hydrateOutbox();
    expect(outbox.outboxSnapshot()).toEqual([good]);
  });

  it('does not let the stored list overwrite a change queued while it was read', async () => {
    await storeQueue([{ id: 'm1', table: 'orders', op: 'upsert', row: sale('o1') }]);
    const loading = outbox.hydrateOutbox();
    const queued = outbox.enqueue({ id: 'm2', table: 'orders', op: 'upsert', row: sale('o2') });
    await Promise.all([loading, queued]);
    expect(outbox.outboxSnapshot().map((entry) => entry.id)).toEqual(['m1', 'm2']);
  });

  it('ignores the stored list after the outbox was cleared, even mid-read', async () => {
    await storeQueue([{ id: 'm1', table: 'orders', op: 'upsert', row: sale('o1') }]);
    const loading = outbox.hydrateOutbox();
    await outbox.clearOutbox();
    await loading;
    await outbox.hydrateOutbox();
    expect(outbox.outboxSize()).toBe(0);
    expect(await onDisk()).toBeNull();
  });
});

describe('markFailed and listeners', () => {
  it('counts failures, and a throwing listener does not stop the others', async () => {
    await outbox.enqueue({ id: 'm1', table: 'orders', op: 'upsert', row: sale('o1') });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const heard: number[] = [];
    outbox.subscribeOutbox(() => {
      throw new Error('broken banner');
    });
    outbox.subscribeOutbox((entries) => heard.push(entries[0]?.tries ?? -1));

    await outbox.markFailed(['m1'], 'timeout');
    await outbox.markFailed(['m1'], 'push HTTP 502');

    expect(heard).toEqual([1, 2]);
    expect(outbox.outboxSnapshot()[0]).toMatchObject({ tries: 2, last_error: 'push HTTP 502' });
  });
});
