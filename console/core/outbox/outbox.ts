/**
 * The outbox: the persistent queue of local changes that the backend has not accepted
 * yet. Each change is applied to its sync table at once and queued here; the sync
 * engine pushes the queue in batches and removes what the backend accepted.
 *
 * Each entry is stored as a record of its own, and every change writes only the entries
 * it changed, with a strict-durability transaction, so a sale costs one entry however
 * many sales wait offline. `enqueue` resolves only after that write completed, so a sale
 * is on disk when the till reports it recorded. An entry whose write failed is written
 * again with the next change.
 *
 * The stored queue is never overwritten before it has been read: a read that fails
 * leaves the outbox unloaded, changes made meanwhile stay in memory (reported as not
 * saved), and the read is tried again until the stored entries can be merged under
 * them. Stored text that cannot be understood is first kept under a key of its own. A
 * queue that an earlier build stored whole under one key is moved into records on the
 * first load, in one transaction.
 */
import { isRecord, nonEmptyText } from '../json';
import { cancelTimer, now, startTimer, type TimerId } from '../platform/clock';
import type { StoredOutboxEntry, UnreadableRecord } from '../platform/outboxStore';
import {
  KEYS,
  outboxRecords,
  storage,
  SYNC_KEY_PREFIX,
  type StoredRead,
} from '../storage/syncStorage';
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
  /** The entry's place in the stored queue (its record's `at`). */
  readonly at: number;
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
/** Ids whose record differs from memory (changed, or whose write failed), with a mark. */
const unsaved = new Map<string, number>();
let marks = 0;
const listeners = new Set<Listener>();

function setQueue(next: readonly Queued[]): void {
  queue = next;
  entries = next.map((queued) => queued.entry);
}

function queued(entry: OutboxEntry, at: number): Queued {
  revisions += 1;
  return { entry: Object.freeze(entry), revision: revisions, at };
}

/**
 * The place of an entry added at the end: after the last one, and at least the time, so
 * that entries another page of this profile adds sort among these by when they came.
 */
function nextPlace(after: readonly Queued[]): number {
  return Math.max((after.at(-1)?.at ?? -1) + 1, now());
}

/** Notes entries whose records must be written (or removed, once they left the queue). */
function markUnsaved(ids: Iterable<string>): void {
  for (const id of ids) {
    marks += 1;
    unsaved.set(id, marks);
  }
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
 * Writes the entries changed since the last write that landed (durably, in the order
 * issued), then notifies. While the stored queue has not been read nothing is written,
 * since that could replace stored entries: the result is false and the change waits in
 * memory for the next load.
 */
async function persistAndNotify(): Promise<boolean> {
  if (!loaded) {
    lastWriteSucceeded = false;
    notify();
    loadInBackground();
    return false;
  }
  const write = writes.then(writeUnsaved);
  writes = write;
  const saved = await write;
  lastWriteSucceeded = saved;
  notify();
  return saved;
}

/** One strict write of every unsaved entry: its record, or its removal once it left. */
async function writeUnsaved(): Promise<boolean> {
  if (unsaved.size === 0) return true;
  const taken = new Map(unsaved);
  const present = new Map(queue.map((item) => [item.entry.id, item]));
  const puts: StoredOutboxEntry[] = [];
  const deletes: string[] = [];
  for (const id of taken.keys()) {
    const item = present.get(id);
    if (item === undefined) deletes.push(id);
    else puts.push({ id, at: item.at, text: JSON.stringify(item.entry) });
  }
  const saved = await outboxRecords.write(puts, deletes);
  if (saved) {
    // An entry changed again while this write ran stays unsaved for the next one.
    for (const [id, mark] of taken) if (unsaved.get(id) === mark) unsaved.delete(id);
  }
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
 * error, as queueing does); an id already stored is not queued twice. The others go at
 * the end. Every entry laid over is noted unsaved.
 */
function mergeUnder(stored: readonly Queued[], pending: readonly Queued[]): Queued[] {
  const merged: Queued[] = [...stored];
  for (const item of pending) {
    const id = rowId(item.entry.row);
    const index = merged.findIndex(
      ({ entry }) =>
        entry.id === item.entry.id || (entry.table === item.entry.table && rowId(entry.row) === id),
    );
    const present = merged[index];
    if (present === undefined) {
      const placed = { ...item, at: nextPlace(merged) };
      merged.push(placed);
      markUnsaved([placed.entry.id]);
      continue;
    }
    merged[index] = {
      entry: Object.freeze({
        ...item.entry,
        id: present.entry.id,
        ...(present.entry.last_error === undefined ? {} : { last_error: present.entry.last_error }),
      }),
      revision: item.revision,
      at: present.at,
    };
    markUnsaved([present.entry.id]);
  }
  return merged;
}

type Attempt =
  | { readonly status: 'loaded'; readonly stored: Queued[] }
  | { readonly status: 'failed'; readonly error?: unknown }
  /** The outbox was cleared meanwhile: what was read belongs to a past session. */
  | { readonly status: 'cleared' };

const FAILED: Attempt = { status: 'failed' };
const CLEARED: Attempt = { status: 'cleared' };

/**
 * Moves a queue an earlier build stored whole into records, in one transaction that
 * finds the key still there (another page may have moved it, or the outbox been
 * cleared). A text that cannot all be understood is kept aside in the same transaction.
 */
async function moveWholeQueueIn(): Promise<Attempt | null> {
  const stored: StoredRead = await storage.read(KEYS.outbox);
  if (stored.status === 'failed') return { status: 'failed', error: stored.error };
  if (stored.status === 'absent') return null;
  if (loaded) return CLEARED;
  const found: StoredQueue =
    stored.status === 'parsed'
      ? parseStoredQueue(stored.value, stored.text)
      : { readable: false, entries: [], text: stored.text, why: 'not JSON' };
  const records = found.entries.map((entry, at) => ({
    id: entry.id,
    at,
    text: JSON.stringify(entry),
  }));
  // Kept as it was before anything replaces it, so a person can still recover it.
  const aside = found.readable ? null : { name: KEYS.outboxUnreadable(now()), text: found.text };
  const moved = await outboxRecords.moveIn(records, aside);
  if (moved === null) return FAILED;
  if (moved && aside !== null) {
    console.warn(
      `[outbox] The stored outbox could not all be read (${found.readable ? '' : found.why}); ` +
        `its text is kept under ${SYNC_KEY_PREFIX}${aside.name}`,
    );
  }
  return null;
}

/** The entry a record holds, or null when its text is not an entry under that id. */
function parseRecord(record: StoredOutboxEntry): OutboxEntry | null {
  let value: unknown;
  try {
    value = JSON.parse(record.text);
  } catch {
    return null;
  }
  const entry = parseStoredEntry(value);
  return entry?.id === record.id ? entry : null;
}

/** The stored entries in queue order; records that cannot be read are first set aside. */
async function readRecords(): Promise<Attempt> {
  const stored = await outboxRecords.readAll();
  if (stored === null) return FAILED;
  const entries: Queued[] = [];
  const unreadable: UnreadableRecord[] = [...stored.unreadable];
  for (const record of stored.entries) {
    const entry = parseRecord(record);
    if (entry === null) unreadable.push({ key: record.id, text: record.text });
    else entries.push(queued(entry, record.at));
  }
  if (unreadable.length > 0) {
    if (loaded) return CLEARED;
    // Kept as they were before anything can replace them, so a person can still recover them.
    const aside = KEYS.outboxUnreadableRecords(now());
    const texts = JSON.stringify(unreadable.map((record) => record.text));
    const keys = unreadable.map((record) => record.key);
    if (!(await outboxRecords.setAside(aside, texts, keys))) return FAILED;
    console.warn(
      `[outbox] ${unreadable.length} stored outbox entries could not be read; ` +
        `their texts are kept under ${SYNC_KEY_PREFIX}${aside}`,
    );
  }
  return { status: 'loaded', stored: entries };
}

async function readStoredQueue(): Promise<Attempt> {
  return (await moveWholeQueueIn()) ?? readRecords();
}

/** Reads the stored queue, trying again a few times when storage fails. */
async function readStoredQueueWithRetries(): Promise<Attempt> {
  let attempt = await readStoredQueue();
  for (let tries = 1; tries < LOAD_ATTEMPTS && attempt.status === 'failed'; tries += 1) {
    await pause(LOAD_RETRY_MS);
    if (loaded) return CLEARED;
    attempt = await readStoredQueue();
  }
  return attempt;
}

async function loadStored(): Promise<void> {
  const attempt = await readStoredQueueWithRetries();
  // Cleared while reading: the stored list belongs to a past session.
  if (loaded || attempt.status === 'cleared') return;
  if (attempt.status === 'failed') {
    console.warn(
      `[outbox] Could not read the stored outbox; it is left untouched and read again later`,
      attempt.error,
    );
    loadInBackground();
    return;
  }
  const pending = queue;
  setQueue(mergeUnder(attempt.stored, pending));
  loaded = true;
  backgroundDelay = BACKGROUND_LOAD_FIRST_MS;
  cancelTimer(backgroundLoad);
  backgroundLoad = null;
  // Changes queued while unloaded reach the disk now, merged with the stored ones.
  if (unsaved.size > 0) await persistAndNotify();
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
  const present = queue[index];
  if (present === undefined) {
    setQueue([...queue, queued(entry, nextPlace(queue))]);
  } else {
    entry = {
      ...entry,
      id: present.entry.id,
      ...(present.entry.last_error === undefined ? {} : { last_error: present.entry.last_error }),
    };
    const replaced = queued(entry, present.at);
    setQueue(queue.map((item, position) => (position === index ? replaced : item)));
  }
  markUnsaved([entry.id]);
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
  markUnsaved(queue.filter(({ entry }) => drop.has(entry.id)).map(({ entry }) => entry.id));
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
            at: item.at,
          }
        : item,
    ),
  );
  markUnsaved(queue.filter(({ entry }) => failed.has(entry.id)).map(({ entry }) => entry.id));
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
    const entry = Object.freeze({ ...item.entry, id: mintId() });
    // The record under the old id goes and one under the new id takes its place.
    markUnsaved([item.entry.id, entry.id]);
    return { entry, revision: item.revision, at: item.at };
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
  unsaved.clear();
  const removal = writes.then(() => outboxRecords.clear());
  writes = removal;
  await removal;
  notify();
}
