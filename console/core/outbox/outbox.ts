/**
 * The outbox: the persistent queue of local changes that the backend has not accepted
 * yet. Each change is applied to its sync table at once and queued here; the sync
 * engine pushes the queue in batches and removes what the backend accepted.
 *
 * The queue is written whole after every change with a strict-durability transaction,
 * and `enqueue` resolves only after that write completed, so a sale is on disk when the
 * till reports it recorded.
 */
import { isRecord, nonEmptyText } from '../json';
import { now } from '../platform/clock';
import { KEYS, storage } from '../storage/syncStorage';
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

let queue: readonly Queued[] = [];
let entries: readonly OutboxEntry[] = [];
let loaded = false;
let loading: Promise<void> | null = null;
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

/** Writes the whole queue (durably, in the order issued), then notifies. */
async function persistAndNotify(): Promise<boolean> {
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

/** Loads the stored queue once per page life; concurrent callers share the read. */
export function hydrateOutbox(): Promise<void> {
  if (loaded) return Promise.resolve();
  loading ??= storage
    .get(KEYS.outbox)
    .then((stored) => {
      if (loaded) return; // Cleared while reading: the stored list belongs to a past session.
      const parsed = Array.isArray(stored) ? stored.map(parseStoredEntry) : [];
      setQueue(parsed.filter((entry) => entry !== null).map(queued));
      loaded = true;
      notify();
    })
    .finally(() => {
      loading = null;
    });
  return loading;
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
 * entry once the queue is on disk; `savedToDisk` is false when that write failed.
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
  const removal = writes.then(() => storage.remove(KEYS.outbox));
  writes = removal;
  await removal;
  notify();
}
