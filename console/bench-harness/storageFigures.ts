/**
 * The storage figures of the offline store, measured inside the page on the console's
 * own modules and the browser's real IndexedDB, each beside the bare work it cannot do
 * without (its floor):
 * - hydration of every sync table, against `JSON.parse` of the same stored row texts;
 * - a full pull through the sync engine, against downloading the same pages raw;
 * - one `applyRows` of a 500-row page into the orders table with 100 subscribers, against
 *   copying the row map and setting the 500 rows;
 * - the debounced flush of the orders table after one order changed, against
 *   `JSON.stringify` of that row;
 * - one till sale recorded offline, against the JSON text of its order row.
 */
import { browserKeyValueStore } from '../core/platform/keyValueStore';
import { currentRows, type StoredRow, type StoredTable } from '../core/platform/tableRowStore';
import { setSyncKeyValueStore } from '../core/storage/syncStorage';
import { createOfflineOrder } from '../core/outbox/offlineOrder';
import { clearSyncMeta, startSync, stopSync, subscribeSyncStatus } from '../core/sync/engine';
import { rowId, type Row } from '../core/tables/rows';
import {
  clearAllTables,
  getTableStore,
  hydrateAll,
  SYNC_TABLES,
  type SyncTableName,
} from '../core/tables/syncTables';
import { FLUSH_DELAY_MS } from '../core/tables/tableStore';
import { createTimedStore, rowsWriteKey, type TimedStore } from './timedStore';

export const PAGE_ROWS = 500;
export const SUBSCRIBERS = 100;
// Longer than the flush delay, so a flush that is still waiting for its timer counts.
const QUIET_MS = 2 * FLUSH_DELAY_MS;
const ORDERS_WRITE_KEY = rowsWriteKey('orders');
const isTableWrite = (key: string) => key.startsWith(rowsWriteKey(''));

// A floor is the least the bare work costs: the fastest of a few tries, so that a
// collection or a descheduling that hits one try does not inflate it.
const FLOOR_TRIES = 3;

export type TableCounts = Record<SyncTableName, number>;

export interface Backend {
  apiBase: string;
  token: string;
}

let timed: TimedStore | null = null;

/** Puts the timing layer under the sync storage; call before anything reads storage. */
export function instrumentStorage(): void {
  timed ??= createTimedStore(browserKeyValueStore());
  setSyncKeyValueStore(timed);
}

function fastestOf(work: () => void): number {
  let fastest = Infinity;
  for (let i = 0; i < FLOOR_TRIES; i += 1) {
    const start = performance.now();
    work();
    fastest = Math.min(fastest, performance.now() - start);
  }
  return fastest;
}

function timedStore(): TimedStore {
  if (timed === null) throw new Error('instrumentStorage() must run before the figures');
  return timed;
}

/** Waits until every debounced table write has landed. */
export function settleStorage(): Promise<void> {
  return timedStore().settled(QUIET_MS);
}

export function tableCounts(): TableCounts {
  const counts = {} as TableCounts;
  for (const name of SYNC_TABLES) counts[name] = getTableStore(name).getSnapshot().rows.size;
  return counts;
}

export interface HydrateFigure {
  ms: number;
  floorMs: number;
  chars: number;
  rows: TableCounts;
}

/** Every row the table holds on disk now, by id (its packs and its records). */
async function storedRows(table: string): Promise<Map<string, StoredRow>> {
  const rows = browserKeyValueStore().rows;
  if (rows.readAll === undefined) {
    const found = new Map<string, StoredRow>();
    let after: string | null = null;
    for (;;) {
      const page = await rows.readPage(table, after, 1000);
      for (const row of page) found.set(row.id, row);
      const last = page.at(-1);
      if (last === undefined) return found;
      after = last.id;
    }
  }
  const packs: StoredTable['packs'][number][] = [];
  const records: StoredTable['records'][number][] = [];
  await rows.readAll(table, {
    packsPerRead: 64,
    recordsPerRead: 1000,
    onPacks: (part) => {
      packs.push(...part);
    },
    onRecords: (part) => {
      records.push(...part);
    },
  });
  return currentRows({ packs, records });
}

/** Must be the first use of the tables in this page's life: hydration happens once. */
export async function hydrateFigure(): Promise<HydrateFigure> {
  const start = performance.now();
  await hydrateAll();
  const ms = performance.now() - start;

  const texts: string[] = [];
  for (const name of SYNC_TABLES) {
    for (const row of (await storedRows(name)).values()) texts.push(row.text);
  }
  let parsed = 0;
  const floorMs = fastestOf(() => {
    for (const text of texts) {
      if ((JSON.parse(text) as unknown) !== null) parsed += 1;
    }
  });
  if (parsed !== FLOOR_TRIES * texts.length) {
    throw new Error(`only ${parsed} of ${FLOOR_TRIES * texts.length} table texts parsed`);
  }
  return {
    ms,
    floorMs,
    chars: texts.reduce((sum, text) => sum + text.length, 0),
    rows: tableCounts(),
  };
}

/** Resolves when a pull has run to its end; rejects with the engine's error text. */
function completePull(): Promise<void> {
  return new Promise((resolve, reject) => {
    let started = false;
    const unsubscribe = subscribeSyncStatus((status) => {
      if (status.syncing) started = true;
      if (status.lastPulledAt !== null && !status.syncing) {
        unsubscribe();
        resolve();
      } else if (started && !status.syncing && status.lastError !== null) {
        unsubscribe();
        reject(new Error(`the pull failed: ${status.lastError}`));
      }
    });
  });
}

export interface PullFigure {
  ms: number;
  rows: TableCounts;
  /** Table writes started while the pull ran, and the JSON text they wrote. */
  tableWrites: number;
  writtenChars: number;
  /** From the end of the pull until the last table write landed. */
  storedAfterMs: number;
}

/** A fresh till's first pull: empty tables, no pull time, the engine started. */
export async function pullFigure(backend: Backend): Promise<PullFigure> {
  await stopSync();
  await clearAllTables();
  await clearSyncMeta();
  await settleStorage();

  const complete = completePull();
  const start = performance.now();
  await startSync({
    getToken: () => Promise.resolve(backend.token),
    getBaseURL: () => backend.apiBase,
    notify: () => undefined,
  });
  await complete;
  const end = performance.now();
  await stopSync();
  await settleStorage();
  let lastWrite = end;
  let tableWrites = 0;
  let writtenChars = 0;
  for (const write of timedStore().writes) {
    if (write.doneAt !== null && write.doneAt > lastWrite) lastWrite = write.doneAt;
    if (write.calledAt >= start && write.calledAt <= end && isTableWrite(write.key)) {
      tableWrites += 1;
      writtenChars += write.chars;
    }
  }
  return {
    ms: end - start,
    rows: tableCounts(),
    tableWrites,
    writtenChars,
    storedAfterMs: lastWrite - end,
  };
}

// The engine's own request headers, so the raw download meets the same CORS checks.
function pullHeaders(token: string): Record<string, string> {
  return { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` };
}

/** The addresses of every page of a full pull, in order (not timed). */
export async function pullAddresses(backend: Backend): Promise<string[]> {
  const addresses: string[] = [];
  let cursor = '';
  for (;;) {
    const address = `${backend.apiBase}/sync/pull${cursor === '' ? '' : `?cursor=${encodeURIComponent(cursor)}`}`;
    addresses.push(address);
    const response = await fetch(address, { headers: pullHeaders(backend.token) });
    if (!response.ok) throw new Error(`pull page ${address} answered ${response.status}`);
    const body = (await response.json()) as { has_more?: unknown; next_cursor?: unknown };
    if (body.has_more !== true || typeof body.next_cursor !== 'string') return addresses;
    cursor = body.next_cursor;
  }
}

export interface DownloadFigure {
  ms: number;
  bytes: number;
  pages: number;
}

/** The same pages downloaded one after another, their bodies read as bytes only. */
export async function downloadFigure(
  backend: Backend,
  addresses: readonly string[],
): Promise<DownloadFigure> {
  let bytes = 0;
  const start = performance.now();
  for (const address of addresses) {
    const response = await fetch(address, { headers: pullHeaders(backend.token) });
    if (!response.ok) throw new Error(`pull page ${address} answered ${response.status}`);
    bytes += (await response.arrayBuffer()).byteLength;
  }
  return { ms: performance.now() - start, bytes, pages: addresses.length };
}

export interface ApplyRowsFigure {
  ms: number;
  floorMs: number;
  tableRows: number;
  notified: number;
}

/**
 * A pull page of 500 changed orders merged into the full orders table while 100
 * subscribers listen the way a screen's store subscription does (read the snapshot,
 * compare identity). `run` picks a different slice of the table each time.
 */
export function applyRowsFigure(run: number): ApplyRowsFigure {
  const orders = getTableStore('orders');
  const before = orders.getSnapshot().rows;
  const present = [...before.values()];
  if (present.length < 2 * PAGE_ROWS) {
    throw new Error(`the orders table holds only ${present.length} rows`);
  }
  const offset = (run * PAGE_ROWS) % (present.length - PAGE_ROWS);
  const updatedAt = new Date().toISOString();
  // Fresh objects, as a page parsed off the wire would be.
  const page = JSON.parse(
    JSON.stringify(
      present
        .slice(offset, offset + PAGE_ROWS)
        .map((row) => ({ ...row, updated_at: updatedAt, notes: `changed in run ${run}` })),
    ),
  ) as unknown[];

  let notified = 0;
  const unsubscribers = Array.from({ length: SUBSCRIBERS }, () => {
    let seen = orders.getSnapshot();
    return orders.subscribe(() => {
      const next = orders.getSnapshot();
      if (next !== seen) {
        seen = next;
        notified += 1;
      }
    });
  });
  const start = performance.now();
  const changed = orders.applyRows(page);
  const ms = performance.now() - start;
  for (const unsubscribe of unsubscribers) unsubscribe();
  if (!changed || notified !== SUBSCRIBERS) {
    throw new Error(`applyRows changed=${changed}, ${notified} of ${SUBSCRIBERS} notified`);
  }

  let tableRows = 0;
  const floorMs = fastestOf(() => {
    const copy = new Map(before);
    for (const row of page) copy.set(rowId(row) ?? '', row as Row);
    tableRows = copy.size;
  });
  return { ms, floorMs, tableRows, notified };
}

/**
 * Runs `change` with the page's setTimeout wrapped, so that the flush timer the change
 * starts records when it fires. Returns a reader of that time.
 */
function noteFlushFiring(change: () => void): () => number | null {
  const original = globalThis.setTimeout;
  let firedAt: number | null = null;
  const wrapped = (handler: () => void, timeout?: number): number =>
    original(() => {
      if (timeout === FLUSH_DELAY_MS) firedAt = performance.now();
      handler();
    }, timeout);
  globalThis.setTimeout = wrapped as unknown as typeof globalThis.setTimeout;
  try {
    change();
  } finally {
    globalThis.setTimeout = original;
  }
  return () => firedAt;
}

/**
 * Watches the page's event loop with a chain of zero-delay timers and reports, when
 * stopped, the longest stretch in which no timer could run: how long the till could not
 * react to a key or a tap.
 */
function watchEventLoop(): () => number {
  let last = performance.now();
  let longest = 0;
  let watching = true;
  const tick = () => {
    const at = performance.now();
    longest = Math.max(longest, at - last);
    last = at;
    if (watching) window.setTimeout(tick, 0);
  };
  window.setTimeout(tick, 0);
  return () => {
    watching = false;
    return Math.max(longest, performance.now() - last);
  };
}

export interface FlushFigure {
  /** From the flush timer firing until the write completed. */
  ms: number;
  /** The longest stretch the page was blocked from the change until the write landed. */
  blockMs: number;
  /** Of that: picking the changed rows and making their records. */
  textMs: number;
  /** Of that: the IndexedDB write. */
  writeMs: number;
  floorMs: number;
  /** The JSON text written, and the JSON text of the changed row. */
  chars: number;
  rowChars: number;
  /** The JSON text of the whole table, for scale. */
  tableChars: number;
  rows: number;
}

/** One local change to an order, then the orders table's debounced write. */
export async function flushFigure(run: number): Promise<FlushFigure> {
  await settleStorage();
  const orders = getTableStore('orders');
  const rows = [...orders.getSnapshot().rows.values()];
  const tableChars = JSON.stringify({ rows }).length;

  const firstId = orders.getSnapshot().rows.keys().next();
  if (firstId.done === true) throw new Error('the orders table is empty');
  const stopWatching = watchEventLoop();
  const firedAt = noteFlushFiring(() => {
    orders.applyLocal('upsert', { _id: firstId.value, notes: `flush run ${run}` });
  });
  await settleStorage();
  const blockMs = stopWatching();
  const fired = firedAt();
  if (fired === null) throw new Error('no flush timer was started for the orders table');
  const write = timedStore()
    .writes.filter((record) => record.key === ORDERS_WRITE_KEY && record.calledAt >= fired)
    .pop();
  if (write?.doneAt == null) throw new Error('the orders table was not written after the change');
  const changed = orders.getSnapshot().rows.get(firstId.value);
  let rowChars = 0;
  const floorMs = fastestOf(() => {
    rowChars = JSON.stringify(changed).length;
  });

  return {
    ms: write.doneAt - fired,
    blockMs,
    textMs: write.calledAt - fired,
    writeMs: write.doneAt - write.calledAt,
    floorMs,
    chars: write.chars,
    rowChars,
    tableChars,
    rows: rows.length,
  };
}

export interface SaleFigure {
  /** From the call until the till may say "recorded" (the outbox is on disk). */
  ms: number;
  /** The longest stretch the page was blocked from the call until every write landed. */
  blockMs: number;
  /** JSON text written by the sale: the outbox, and the rows of the tables. */
  outboxChars: number;
  tableChars: number;
  /** The JSON text of the sale's order row, the least a sale must write. */
  saleChars: number;
  orders: number;
  products: number;
}

/** One till sale recorded offline, as the till records it, with every table loaded. */
export async function saleFigure(run: number): Promise<SaleFigure> {
  await settleStorage();
  const from = timedStore().writes.length;
  const stopWatching = watchEventLoop();
  const start = performance.now();
  const sale = await createOfflineOrder({
    sellerId: 'bench-seller',
    items: [
      { title: 'Maize flour 2 kg', price: 189, quantity: 2 },
      { title: 'Sugar 1 kg', price: 165.5, quantity: 1 },
    ],
    paymentMethod: 'cash',
    notes: `bench sale ${run}`,
  });
  const ms = performance.now() - start;
  if (!sale.savedToDisk) throw new Error('the sale was not saved to disk');
  await settleStorage();
  const blockMs = stopWatching();
  let outboxChars = 0;
  let tableChars = 0;
  for (const write of timedStore().writes.slice(from)) {
    if (isTableWrite(write.key)) tableChars += write.chars;
    else outboxChars += write.chars;
  }
  const counts = tableCounts();
  return {
    ms,
    blockMs,
    outboxChars,
    tableChars,
    saleChars: JSON.stringify(getTableStore('orders').getSnapshot().rows.get(sale.orderId)).length,
    orders: counts.orders,
    products: counts.products,
  };
}
