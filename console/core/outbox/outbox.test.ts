import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createIndexedDbStore, SYNC_DATABASE_NAME } from '../platform/keyValueStore';
import { useFakeClock } from '../testing/fakeClock';

type Outbox = typeof import('./outbox');
type Edits = typeof import('./offlineEdits');
type Tables = typeof import('../tables/syncTables');

let factory: IDBFactory;
let outbox: Outbox;
let edits: Edits;
let tables: Tables;

/** The page's store on the test's database. */
const pageStore = () => createIndexedDbStore(factory, SYNC_DATABASE_NAME, IDBKeyRange);

beforeEach(async () => {
  vi.resetModules();
  factory = new IDBFactory();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(pageStore());
  outbox = await import('./outbox');
  edits = await import('./offlineEdits');
  tables = await import('../tables/syncTables');
});

/** The entries another connection to the database sees, i.e. what survives a crash now. */
async function onDisk(): Promise<unknown[]> {
  const { entries, unreadable } = await createIndexedDbStore(factory).outbox.readAll();
  expect(unreadable).toEqual([]);
  return entries.map((entry) => JSON.parse(entry.text) as unknown);
}

/** The queue as an earlier build stored it, whole under one key (null when absent). */
async function wholeQueueOnDisk(): Promise<unknown> {
  const text = await createIndexedDbStore(factory).get('kovrin.sync.outbox');
  return text === null ? null : JSON.parse(text);
}

/** Loads the modules afresh on the same database, as the page does after a restart. */
async function restart(): Promise<Outbox> {
  vi.resetModules();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(pageStore());
  outbox = await import('./outbox');
  return outbox;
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
    vi.spyOn(sync.outboxRecords, 'write').mockResolvedValue(false);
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
    expect(await onDisk()).toEqual([]);
    expect(await wholeQueueOnDisk()).toBeNull();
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

describe('a stored outbox that cannot be read', () => {
  const OUTBOX_KEY = 'kovrin.sync.outbox';
  const stored = (id: string) => ({ id, table: 'orders', op: 'upsert', row: sale(`o-${id}`) });

  /** A store over the test's database whose reads of the outbox throw while `failing`. */
  function flakyStore() {
    const inner = createIndexedDbStore(factory);
    const store = {
      failing: true,
      get: (key: string) =>
        store.failing && key === OUTBOX_KEY
          ? Promise.reject(new Error('UnknownError: the disk is busy'))
          : inner.get(key),
      set: inner.set.bind(inner),
      remove: inner.remove.bind(inner),
      rows: inner.rows,
      outbox: inner.outbox,
    };
    return store;
  }

  async function storeText(text: string): Promise<void> {
    await createIndexedDbStore(factory).set(OUTBOX_KEY, text);
  }

  /** The keys under which unreadable outbox text was set aside, with their text. */
  async function setAside(): Promise<string[]> {
    const warned = vi.mocked(console.warn).mock.calls.map((call) => String(call[0]));
    const keys = warned.flatMap((text) => /kovrin\.sync\.outbox\.unreadable\.\d+/.exec(text) ?? []);
    const texts = await Promise.all(keys.map((key) => createIndexedDbStore(factory).get(key)));
    return texts.map((text) => text ?? '(missing)');
  }

  beforeEach(() => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('keeps the stored sales when a sale is made while the read keeps failing', async () => {
    await storeText(JSON.stringify([stored('m1'), stored('m2')]));
    const store = flakyStore();
    (await import('../storage/syncStorage')).setSyncKeyValueStore(store);
    const orders = await import('./offlineOrder');
    useFakeClock();

    const selling = orders.createOfflineOrder({
      sellerId: 's1',
      items: [{ title: 'Sugar 1kg', price: 165, quantity: 1 }],
    });
    await vi.advanceTimersByTimeAsync(outbox.LOAD_RETRY_MS * outbox.LOAD_ATTEMPTS);
    const sale = await selling;

    // The till learns the sale is not on disk, and the stored sales are untouched.
    expect(sale.savedToDisk).toBe(false);
    expect(outbox.isOutboxLoaded()).toBe(false);
    expect(await wholeQueueOnDisk()).toEqual([stored('m1'), stored('m2')]);
    expect(await onDisk()).toEqual([]);
    expect(tables.readTable('orders').map((row) => row._id)).toEqual([sale.orderId]);

    store.failing = false;
    await vi.advanceTimersByTimeAsync(outbox.BACKGROUND_LOAD_FIRST_MS);

    // The read tried again in the background; its merge reaches the disk.
    await vi.waitFor(() => {
      expect(outbox.isOutboxLoaded() && outbox.outboxSavedToDisk()).toBe(true);
    });
    const ids = ['m1', 'm2', sale.clientUuid];
    expect(outbox.outboxSnapshot().map((entry) => entry.id)).toEqual(ids);
    expect(((await onDisk()) as { id: string }[]).map((entry) => entry.id)).toEqual(ids);
  });

  it('merges a change queued while unloaded into the stored entry of the same id or row', async () => {
    await storeText(JSON.stringify([stored('m1'), { ...stored('m2'), last_error: 'HTTP 500' }]));
    const store = flakyStore();
    (await import('../storage/syncStorage')).setSyncKeyValueStore(store);
    useFakeClock();

    const queueing = Promise.all([
      outbox.enqueue({ id: 'm1', table: 'orders', op: 'upsert', row: sale('o-m1', 1) }),
      outbox.enqueue({ id: 'm3', table: 'orders', op: 'upsert', row: sale('o-m2', 2) }),
    ]);
    await vi.advanceTimersByTimeAsync(outbox.LOAD_RETRY_MS * outbox.LOAD_ATTEMPTS);
    await queueing;
    store.failing = false;
    await outbox.hydrateOutbox();

    const entries = outbox.outboxSnapshot();
    expect(entries.map((entry) => [entry.id, entry.row.total, entry.last_error])).toEqual([
      ['m1', 1, undefined],
      ['m2', 2, 'HTTP 500'],
    ]);
    expect(((await onDisk()) as { id: string }[]).map((entry) => entry.id)).toEqual(['m1', 'm2']);
  });

  it('loads normally when the read fails once and then succeeds', async () => {
    await storeText(JSON.stringify([stored('m1')]));
    const store = flakyStore();
    (await import('../storage/syncStorage')).setSyncKeyValueStore(store);
    useFakeClock();

    const loading = outbox.hydrateOutbox();
    await vi.advanceTimersByTimeAsync(0);
    store.failing = false;
    await vi.advanceTimersByTimeAsync(outbox.LOAD_RETRY_MS);
    await loading;

    expect(outbox.isOutboxLoaded()).toBe(true);
    expect(outbox.outboxSnapshot().map((entry) => entry.id)).toEqual(['m1']);
  });

  it.each([
    ['text that is not JSON', '[{"id":"m1","table":"orders"'],
    ['JSON that is not a list', '{"entries":[]}'],
    ['a list of nothing usable', '[null,"junk",{"id":"m9"}]'],
  ])('sets %s aside before storing the next sale', async (_label, text) => {
    await storeText(text);

    await outbox.enqueue({ id: 'm2', table: 'orders', op: 'upsert', row: sale('o2') });

    expect(await setAside()).toEqual([text]);
    expect(((await onDisk()) as { id: string }[]).map((entry) => entry.id)).toEqual(['m2']);
  });

  it('keeps the good entries of a mixed list and sets the original text aside', async () => {
    const text = JSON.stringify([stored('m1'), { id: 'm2', table: 'orders' }, stored('m3')]);
    await storeText(text);

    await outbox.enqueue({ id: 'm4', table: 'orders', op: 'upsert', row: sale('o4') });

    expect(await setAside()).toEqual([text]);
    expect(((await onDisk()) as { id: string }[]).map((entry) => entry.id)).toEqual([
      'm1',
      'm3',
      'm4',
    ]);
  });

  it('leaves the stored text alone when it cannot be set aside', async () => {
    const text = '{"not": "a list"}';
    await storeText(text);
    const inner = createIndexedDbStore(factory);
    (await import('../storage/syncStorage')).setSyncKeyValueStore({
      ...inner,
      outbox: {
        ...inner.outbox,
        moveIn: () => Promise.reject(new Error('QuotaExceededError')),
      },
    });

    const result = await outbox.enqueueAndSave({ table: 'orders', op: 'upsert', row: sale('o1') });

    expect(result.savedToDisk).toBe(false);
    expect(await inner.get(OUTBOX_KEY)).toBe(text);
  });
});

describe('one stored record per entry', () => {
  const entryOf = (id: string, n: number) => ({
    id,
    table: 'orders',
    op: 'upsert',
    row: sale(`o-${id}`, n),
    client_time: 't',
    tries: 0,
    enqueued_at: n,
  });

  /** `count` entries stored as this build stores them, m0 first. */
  async function storeRecords(count: number): Promise<void> {
    const records = Array.from({ length: count }, (_, n) => ({
      id: `m${n}`,
      at: n,
      text: JSON.stringify(entryOf(`m${n}`, n)),
    }));
    await createIndexedDbStore(factory).outbox.write(records, []);
  }

  it('writes only what each change changed, however many sales are queued', async () => {
    await storeRecords(500);
    await outbox.hydrateOutbox();
    const sync = await import('../storage/syncStorage');
    const write = vi.spyOn(sync.outboxRecords, 'write');
    const written = () => write.mock.calls.map(([puts, deletes]) => [puts.length, deletes.length]);

    await outbox.enqueue({ id: 'new', table: 'orders', op: 'upsert', row: sale('o-new') });
    await outbox.enqueue({ table: 'orders', op: 'upsert', row: sale('o-m7', 9) });
    await outbox.markFailed(['m1', 'm2'], 'HTTP 503');
    await outbox.removeByIds(['m0', 'm3', 'm4']);

    expect(written()).toEqual([
      [1, 0],
      [1, 0],
      [2, 0],
      [0, 3],
    ]);
    const ids = (await onDisk()).map((entry) => (entry as { id: string }).id);
    expect(ids).toHaveLength(498);
    expect(ids.slice(0, 3)).toEqual(['m1', 'm2', 'm5']);
    expect(ids.at(-1)).toBe('new');
  });

  it('writes an entry whose write failed with the next change', async () => {
    await outbox.hydrateOutbox();
    const sync = await import('../storage/syncStorage');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(sync.outboxRecords, 'write').mockResolvedValueOnce(false);

    const first = await outbox.enqueueAndSave({
      id: 'm1',
      table: 'orders',
      op: 'upsert',
      row: sale('o1'),
    });
    const second = await outbox.enqueueAndSave({
      id: 'm2',
      table: 'orders',
      op: 'upsert',
      row: sale('o2'),
    });

    expect([first.savedToDisk, second.savedToDisk]).toEqual([false, true]);
    expect(outbox.outboxSavedToDisk()).toBe(true);
    expect((await onDisk()).map((entry) => (entry as { id: string }).id)).toEqual(['m1', 'm2']);
  });

  it('keeps the order of the queue over a restart, a replaced entry in its place', async () => {
    for (const id of ['a', 'b', 'c', 'd']) {
      await outbox.enqueue({ id, table: 'orders', op: 'upsert', row: sale(`o-${id}`) });
    }
    const sent = outbox.nextBatch(2);
    await outbox.enqueue({ table: 'orders', op: 'upsert', row: sale('o-b', 7) });
    await outbox.enqueue({ table: 'orders', op: 'upsert', row: sale('o-a', 8) });
    await outbox.releaseSuperseded(sent);
    const before = outbox.outboxSnapshot();

    const after = await restart();
    await after.hydrateOutbox();

    expect(after.outboxSnapshot()).toEqual(before);
    expect(before.map((entry) => entry.row._id)).toEqual(['o-a', 'o-b', 'o-c', 'o-d']);
    expect(before.map((entry) => entry.id).slice(2)).toEqual(['c', 'd']);
    expect(before.slice(0, 2).map((entry) => entry.id)).not.toContain('a');
  });

  it('sets records that cannot be read aside and loads the others', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await storeRecords(2);
    const raw = createIndexedDbStore(factory);
    await raw.outbox.write([{ id: 'torn', at: 5, text: '{"id":"torn","tab' }], []);
    await raw.outbox.write([{ id: 'other', at: 6, text: JSON.stringify(entryOf('m9', 9)) }], []);

    await outbox.hydrateOutbox();

    expect(outbox.outboxSnapshot().map((entry) => entry.id)).toEqual(['m0', 'm1']);
    expect(await onDisk()).toEqual([entryOf('m0', 0), entryOf('m1', 1)]);
    const warned = vi
      .mocked(console.warn)
      .mock.calls.map((call) => String(call[0]))
      .join('\n');
    const key = /kovrin\.sync\.outbox\.unreadable\.\d+\.records/.exec(warned)?.[0] ?? '';
    expect(JSON.parse((await raw.get(key)) ?? 'null')).toEqual([
      '{"id":"torn","tab',
      JSON.stringify(entryOf('m9', 9)),
    ]);
  });
});

describe('a queue stored whole by an earlier build', () => {
  const entryOf = (n: number) => ({
    id: `m${n}`,
    table: 'orders',
    op: 'upsert',
    row: sale(`o${n}`, n),
    client_time: 't',
    tries: n % 3,
    enqueued_at: n,
  });
  const wholeQueue = (count: number) => Array.from({ length: count }, (_, n) => entryOf(n));

  async function storeWholeQueue(value: unknown): Promise<void> {
    await createIndexedDbStore(factory).set('kovrin.sync.outbox', JSON.stringify(value));
  }

  it('is moved into records in its order and the key removed', async () => {
    await storeWholeQueue(wholeQueue(300));

    await outbox.hydrateOutbox();

    expect(outbox.outboxSnapshot()).toEqual(wholeQueue(300));
    expect(await onDisk()).toEqual(wholeQueue(300));
    expect(await wholeQueueOnDisk()).toBeNull();
    const after = await restart();
    await after.hydrateOutbox();
    expect(after.outboxSnapshot()).toEqual(wholeQueue(300));
  });

  it('yields to an entry already stored as a record, which is newer', async () => {
    await storeWholeQueue(wholeQueue(3));
    const newer = { ...entryOf(1), tries: 5, last_error: 'HTTP 502' };
    await createIndexedDbStore(factory).outbox.write(
      [{ id: 'm1', at: 1_000, text: JSON.stringify(newer) }],
      [],
    );

    await outbox.hydrateOutbox();

    expect(outbox.outboxSnapshot()).toEqual([entryOf(0), entryOf(2), newer]);
    expect(await wholeQueueOnDisk()).toBeNull();
  });

  it('is moved once when two pages load it at the same time', async () => {
    await storeWholeQueue(wholeQueue(50));
    const first = outbox;
    const second = await restart();

    await Promise.all([first.hydrateOutbox(), second.hydrateOutbox()]);

    expect(first.outboxSnapshot()).toEqual(wholeQueue(50));
    expect(second.outboxSnapshot()).toEqual(wholeQueue(50));
    expect(await onDisk()).toEqual(wholeQueue(50));
  });

  it('is not moved again by a page that read it before another page moved it and pushed some', async () => {
    await storeWholeQueue(wholeQueue(4));
    const late = outbox;
    const lateStorage = (await import('../storage/syncStorage')).storage;
    const early = await restart();
    const read = lateStorage.read.bind(lateStorage);
    vi.spyOn(lateStorage, 'read').mockImplementationOnce(async (name) => {
      const found = await read(name);
      // The other page moves the queue and its push is accepted before this page moves it.
      await early.hydrateOutbox();
      await early.removeByIds(['m0', 'm1']);
      return found;
    });

    await late.hydrateOutbox();

    expect(late.outboxSnapshot()).toEqual([entryOf(2), entryOf(3)]);
    expect(await onDisk()).toEqual([entryOf(2), entryOf(3)]);
  });

  it('is left whole when the move fails, and moved by the next load', async () => {
    await storeWholeQueue(wholeQueue(3));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const sync = await import('../storage/syncStorage');
    const moveIn = vi.spyOn(sync.outboxRecords, 'moveIn').mockResolvedValue(null);
    useFakeClock();

    // Each read is real IndexedDB work between the retry pauses: the clock moves in steps.
    const advanceUntil = async (done: () => boolean) => {
      while (!done()) await vi.advanceTimersByTimeAsync(outbox.LOAD_RETRY_MS / 2);
    };
    let settled = false;
    void outbox.hydrateOutbox().then(() => (settled = true));
    await advanceUntil(() => settled);

    expect(outbox.isOutboxLoaded()).toBe(false);
    expect(moveIn).toHaveBeenCalledTimes(outbox.LOAD_ATTEMPTS);
    expect(await wholeQueueOnDisk()).toEqual(wholeQueue(3));
    expect(await onDisk()).toEqual([]);
    moveIn.mockRestore();
    await advanceUntil(() => outbox.isOutboxLoaded());
    expect(outbox.outboxSnapshot()).toEqual(wholeQueue(3));
    expect(await onDisk()).toEqual(wholeQueue(3));
    expect(await wholeQueueOnDisk()).toBeNull();
  });
});
