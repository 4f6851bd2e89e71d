/**
 * The outbox: the persistent queue of local changes that the backend has not accepted
 * yet. Each change is applied to its sync table at once and queued here; the sync
 * engine pushes the queue in batches and removes what the backend accepted.
 *
 * The queue is written whole after every change with a strict-durability transaction,
 * and `enqueue` resolves only after that write completed, so a sale is on disk when the
 * till reports it recorded.
 *
 * The stored queue is never overwritten before it has been read: a read that fails
 * leaves the outbox unloaded, changes made meanwhile stay in memory (reported as not
 * saved), and the read is tried again until the stored entries can be merged under
 * them. Stored text that cannot be understood is first kept under a key of its own.
 */
import { isRecord, nonEmptyText } from '../json';
import { cancelTimer, now, startTimer, type TimerId } from '../platform/clock';
import { KEYS, storage, SYNC_KEY_PREFIX, type StoredRead } from '../storage/syncStorage';
import { rowId, type Row } from '../tables/rows';
import { getTableStore, isSyncTable, type SyncTableName } from '../tables/syncTables';
import { mintId } from './ids';

export type OutboxOp = 'upsert' | 'delete';

export interface OutboxEntry {
  readonly id: string;
  readonly table: SyncTableName;
  readonly op: OutboxOp;
  readonly row: Row;
  readonly client_time: string;
  readonly tries: number;
  readonly enqueued_at: number;
  readonly last_error?: string;
}

/** A queued entry as handed to a push, with the in-memory revision it had when taken. */
export type BatchEntry = OutboxEntry & { readonly revision: number };

export interface EnqueueInput {
  id?: string;
  table: SyncTableName;
  op: OutboxOp;
  row: Row;
}

type Listener = (entries: OutboxEntry[]) => void;

interface Queued {
  readonly entry: OutboxEntry;
  /** Changes whenever the entry's row is replaced, never persisted. */
  readonly revision: number;
}

/** Reads of the stored queue in one load, a short pause apart, before giving up for now. */
export const LOAD_ATTEMPTS = 3;
export const LOAD_RETRY_MS = 100;
/** After a load gave up, it is tried again in the background, backing off to the ceiling. */
export const BACKGROUND_LOAD_FIRST_MS = 2_000;
export const BACKGROUND_LOAD_MAX_MS = 60_000;

let queue: readonly Queued[] = [];
let entries: readonly OutboxEntry[] = [];
let loaded = false;
let loading: Promise<void> | null = null;
let backgroundLoad: TimerId | null = null;
let backgroundDelay = BACKGROUND_LOAD_FIRST_MS;
let revisions = 0;
let writes: Promise<unknown> = Promise.resolve();
let lastWriteSucceeded = true;
const listeners = new Set<Listener>();

function setQueue(next: readonly Queued[]): void {
  queue = next;
  entries = next.map((queued) => queued.entry);
}

function queued(entry: OutboxEntry): Queued {
  revisions += 1;
  return { entry: Object.freeze(entry), revision: revisions };
}

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener([...entries]);
    } catch (error) {
      console.warn('[outbox] A listener failed', error);
    }
  }
}

/**
 * Writes the whole queue (durably, in the order issued), then notifies. While the stored
 * queue has not been read nothing is written, since that would replace the stored
 * entries: the result is false and the change waits in memory for the next load.
 */
async function persistAndNotify(): Promise<boolean> {
  if (!loaded) {
    lastWriteSucceeded = false;
    notify();
    loadInBackground();
    return false;
  }
  const snapshot = entries;
  const write = writes.then(() => storage.set(KEYS.outbox, snapshot, { durable: true }));
  writes = write;
  const saved = await write;
  lastWriteSucceeded = saved;
  notify();
  return saved;
}

function parseStoredEntry(value: unknown): OutboxEntry | null {
  if (!isRecord(value)) return null;
  const { table, op, row } = value;
  const id = nonEmptyText(value.id);
  if (id === null || !isSyncTable(table)) return null;
  if ((op !== 'upsert' && op !== 'delete') || !isRecord(row)) return null;
  const tries = value.tries;
  const enqueuedAt = value.enqueued_at;
  const clientTime = value.client_time;
  const lastError = value.last_error;
  return {
    id,
    table,
    op,
    row,
    client_time: typeof clientTime === 'string' ? clientTime : '',
    tries: typeof tries === 'number' && Number.isInteger(tries) && tries >= 0 ? tries : 0,
    enqueued_at: typeof enqueuedAt === 'number' && Number.isFinite(enqueuedAt) ? enqueuedAt : 0,
    ...(typeof lastError === 'string' ? { last_error: lastError } : {}),
  };
}

function pause(ms: number): Promise<void> {
  return new Promise((resolve) => {
    startTimer(ms, resolve);
  });
}

function loadInBackground(): void {
  if (loaded || backgroundLoad !== null) return;
  const delay = backgroundDelay;
  backgroundDelay = Math.min(backgroundDelay * 2, BACKGROUND_LOAD_MAX_MS);
  backgroundLoad = startTimer(delay, () => {
    backgroundLoad = null;
    void hydrateOutbox();
  });
}

type StoredQueue =
  | { readonly readable: true; readonly entries: OutboxEntry[] }
  | {
      readonly readable: false;
      readonly entries: OutboxEntry[];
      readonly text: string;
      readonly why: string;
    };

/** The entries of the stored text, and whether all of it could be understood. */
function parseStoredQueue(value: unknown, text: string): StoredQueue {
  if (!Array.isArray(value)) return { readable: false, entries: [], text, why: 'not a list' };
  const parsed = value.map(parseStoredEntry);
  const good = parsed.filter((entry) => entry !== null);
  if (good.length === parsed.length) return { readable: true, entries: good };
  const dropped = parsed.length - good.length;
  return { readable: false, entries: good, text, why: `${dropped} unreadable entries` };
}

/**
 * Lays the entries queued while the outbox was unloaded over the stored ones: a change
 * of a row that is already stored takes that entry's place (keeping its id and last
 * error, as queueing does); an id already stored is not queued twice.
 */
function mergeUnder(stored: readonly OutboxEntry[], pending: readonly Queued[]): Queued[] {
  const merged: Queued[] = stored.map(queued);
  for (const item of pending) {
    const id = rowId(item.entry.row);
    const index = merged.findIndex(
      ({ entry }) =>
        entry.id === item.entry.id || (entry.table === item.entry.table && rowId(entry.row) === id),
    );
    const present = merged[index]?.entry;
    if (present === undefined) {
      merged.push(item);
      continue;
    }
    merged[index] = {
      entry: Object.freeze({
        ...item.entry,
        id: present.id,
        ...(present.last_error === undefined ? {} : { last_error: present.last_error }),
      }),
      revision: item.revision,
    };
  }
  return merged;
}

/** Reads the stored queue, trying again a few times when storage fails. */
async function readStoredQueue(): Promise<StoredRead> {
  let stored = await storage.read(KEYS.outbox);
  for (let attempt = 1; attempt < LOAD_ATTEMPTS && stored.status === 'failed'; attempt += 1) {
    await pause(LOAD_RETRY_MS);
    if (loaded) return stored;
    stored = await storage.read(KEYS.outbox);
  }
  return stored;
}

async function loadStored(): Promise<void> {
  const stored = await readStoredQueue();
  if (loaded) return; // Cleared while reading: the stored list belongs to a past session.
  if (stored.status === 'failed') {
    console.warn(
      `[outbox] Could not read the stored outbox; it is left untouched and read again later`,
      stored.error,
    );
    loadInBackground();
    return;
  }
  let found: StoredQueue = { readable: true, entries: [] };
  if (stored.status === 'parsed') found = parseStoredQueue(stored.value, stored.text);
  if (stored.status === 'unparsable') {
    found = { readable: false, entries: [], text: stored.text, why: 'not JSON' };
  }
  if (!found.readable) {
    // Kept as it was before anything replaces it, so a person can still recover it.
    const aside = KEYS.outboxUnreadable(now());
    if (!(await storage.setText(aside, found.text, { durable: true }))) {
      loadInBackground();
      return;
    }
    if (isOutboxLoaded()) return; // Cleared while the text was set aside.
    console.warn(
      `[outbox] The stored outbox could not all be read (${found.why}); ` +
        `its text is kept under ${SYNC_KEY_PREFIX}${aside}`,
    );
  }
  const pending = queue;
  setQueue(mergeUnder(found.entries, pending));
  loaded = true;
  backgroundDelay = BACKGROUND_LOAD_FIRST_MS;
  cancelTimer(backgroundLoad);
  backgroundLoad = null;
  // Changes queued while unloaded reach the disk now, merged with the stored ones; the
  // unreadable text was set aside, so the key may be replaced by what could be read.
  if (pending.length > 0 || !found.readable) await persistAndNotify();
  else notify();
}

/**
 * Loads the stored queue once per page life; concurrent callers share the read. When
 * storage cannot be read the outbox stays unloaded and a later call reads again.
 */
export function hydrateOutbox(): Promise<void> {
  if (loaded) return Promise.resolve();
  loading ??= loadStored().finally(() => {
    loading = null;
  });
  return loading;
}

/** Whether the stored queue has been read (so `outboxSnapshot` holds every entry). */
export function isOutboxLoaded(): boolean {
  return loaded;
}

export function outboxSnapshot(): OutboxEntry[] {
  return [...entries];
}

/** The current queue as one immutable list, replaced on every change (for React). */
export function outboxEntries(): readonly OutboxEntry[] {
  return entries;
}

export function subscribeOutbox(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function outboxSize(): number {
  return queue.length;
}

/** Whether the last write of the queue reached storage. */
export function outboxSavedToDisk(): boolean {
  return lastWriteSucceeded;
}

/**
 * Queues a change, coalescing it with a queued change of the same row (which keeps its
 * id, position and last error), applies it to the local table, and resolves with the
 * entry once the queue is on disk. `savedToDisk` is false when that write failed, or when
 * the stored queue could not be read: the entry then waits in memory and is written,
 * merged with the stored entries, once a later read succeeds.
 */
export async function enqueueAndSave(
  input: EnqueueInput,
): Promise<{ entry: OutboxEntry; savedToDisk: boolean }> {
  const id = rowId(input.row);
  if (id === null) throw new Error('An outbox change needs a row with an _id');
  // Once loaded, the change reaches the table in the same tick, so screens show it at once.
  if (!loaded) await hydrateOutbox();
  const at = now();
  let entry: OutboxEntry = {
    id: input.id ?? mintId(),
    table: input.table,
    op: input.op,
    row: input.row,
    client_time: new Date(at).toISOString(),
    tries: 0,
    enqueued_at: at,
  };
  const index = queue.findIndex(
    ({ entry: present }) => present.table === input.table && rowId(present.row) === id,
  );
  const present = queue[index]?.entry;
  if (present === undefined) {
    setQueue([...queue, queued(entry)]);
  } else {
    entry = {
      ...entry,
      id: present.id,
      ...(present.last_error === undefined ? {} : { last_error: present.last_error }),
    };
    setQueue(queue.map((item, position) => (position === index ? queued(entry) : item)));
  }
  getTableStore(input.table).applyLocal(input.op, input.row);
  const savedToDisk = await persistAndNotify();
  return { entry, savedToDisk };
}

export async function enqueue(input: EnqueueInput): Promise<OutboxEntry> {
  return (await enqueueAndSave(input)).entry;
}

export async function removeByIds(ids: readonly string[]): Promise<void> {
  if (ids.length === 0) return;
  const drop = new Set(ids);
  const next = queue.filter(({ entry }) => !drop.has(entry.id));
  if (next.length === queue.length) return;
  setQueue(next);
  await persistAndNotify();
}

export async function markFailed(ids: readonly string[], reason: string): Promise<void> {
  if (ids.length === 0) return;
  const failed = new Set(ids);
  if (!queue.some(({ entry }) => failed.has(entry.id))) return;
  setQueue(
    queue.map((item) =>
      failed.has(item.entry.id)
        ? {
            entry: Object.freeze({
              ...item.entry,
              tries: item.entry.tries + 1,
              last_error: reason,
            }),
            revision: item.revision,
          }
        : item,
    ),
  );
  await persistAndNotify();
}

/** The first `n` entries, left in the queue. */
export function nextBatch(n: number): BatchEntry[] {
  return queue.slice(0, n).map(({ entry, revision }) => ({ ...entry, revision }));
}

/**
 * Called when a push of `sent` has ended, before its results are applied. An entry whose
 * row was replaced while the push ran keeps the newer change queued under a fresh
 * mutation id: the backend may already have recorded the old id, and would answer the
 * newer row under that id as a duplicate. Returns the ids that were sent for such
 * entries, whose results must therefore be ignored.
 */
export async function releaseSuperseded(sent: readonly BatchEntry[]): Promise<Set<string>> {
  const sentRevision = new Map(sent.map((entry) => [entry.id, entry.revision]));
  const superseded = new Set<string>();
  const next = queue.map((item) => {
    const revision = sentRevision.get(item.entry.id);
    if (revision === undefined || revision === item.revision) return item;
    superseded.add(item.entry.id);
    return { entry: Object.freeze({ ...item.entry, id: mintId() }), revision: item.revision };
  });
  if (superseded.size > 0) {
    setQueue(next);
    await persistAndNotify();
  }
  return superseded;
}

/** Empties the queue, discarding changes not yet pushed (sign-out). */
export async function clearOutbox(): Promise<void> {
  setQueue([]);
  loaded = true;
  cancelTimer(backgroundLoad);
  backgroundLoad = null;
  const removal = writes.then(() => storage.remove(KEYS.outbox));
  writes = removal;
  await removal;
  notify();
}
