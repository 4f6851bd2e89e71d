/**
 * The outbox on IndexedDB, one record per queued change, so that a sale writes its own
 * entry and not every sale queued before it.
 *
 * Object store "outbox": key the entry's mutation id, value a `StoredOutboxEntry` (its
 * JSON text and its place in the queue). Every write is strict: the till says "recorded"
 * only once the entry is on disk. Earlier builds kept the whole queue as one JSON list
 * under a key of the key/value store; `moveIn` moves it into records.
 */
import { requestResult, transactionDone } from './indexedDbRequests';

export const OUTBOX_STORE = 'outbox';

export interface StoredOutboxEntry {
  /** The entry's mutation id. */
  readonly id: string;
  /** The entry's place in the queue: entries load in this order (ties by id). */
  readonly at: number;
  /** The entry's JSON text. */
  readonly text: string;
}

/** A record that is not a stored entry, kept as the text of what it held. */
export interface UnreadableRecord {
  readonly key: IDBValidKey;
  readonly text: string;
}

export interface StoredOutbox {
  /** In queue order. */
  readonly entries: StoredOutboxEntry[];
  readonly unreadable: UnreadableRecord[];
}

/** Text under a key of the key/value store, written in the same transaction. */
export interface AsideText {
  readonly key: string;
  readonly text: string;
}

export interface OutboxRecordStore {
  readAll(): Promise<StoredOutbox>;
  /** Stores and removes entries in one strict transaction. */
  write(puts: readonly StoredOutboxEntry[], deletes: readonly string[]): Promise<void>;
  /**
   * Moves a queue stored whole under `legacyKey` into records, in one strict transaction:
   * adds the entries whose id is not stored already (a record is newer than the list),
   * before the stored ones, keeps `aside` (the list's text, when not all of it could be
   * read), and removes the key. Does nothing, and resolves false, when the key is gone by
   * then (another page moved it first, or the outbox was cleared).
   */
  moveIn(
    legacyKey: string,
    entries: readonly StoredOutboxEntry[],
    aside: AsideText | null,
  ): Promise<boolean>;
  /** Keeps `aside` and removes the records of `keys`, in one strict transaction. */
  setAside(aside: AsideText, keys: readonly IDBValidKey[]): Promise<void>;
  /** Removes every entry and the key the queue was stored whole under. */
  clear(legacyKey: string): Promise<void>;
}

function isEntryValue(value: unknown): value is StoredOutboxEntry {
  if (typeof value !== 'object' || value === null) return false;
  const { id, at, text } = value as Record<string, unknown>;
  return (
    typeof id === 'string' &&
    typeof at === 'number' &&
    Number.isFinite(at) &&
    typeof text === 'string'
  );
}

function isStoredEntry(key: IDBValidKey, value: unknown): value is StoredOutboxEntry {
  return isEntryValue(value) && value.id === key;
}

function describeValue(value: unknown): string {
  try {
    // Undefined for a value JSON has no text for.
    const text = JSON.stringify(value) as string | undefined;
    return text ?? String(value);
  } catch {
    return String(value);
  }
}

/** Queue order: by place, then by id (two pages may have picked the same place). */
export function inQueueOrder(a: StoredOutboxEntry, b: StoredOutboxEntry): number {
  if (a.at !== b.at) return a.at - b.at;
  if (a.id === b.id) return 0;
  return a.id < b.id ? -1 : 1;
}

/**
 * The places of entries moved in before `held` stored entries: after each other, and
 * before the first stored one when there is one.
 */
export function placesBefore(held: readonly StoredOutboxEntry[], count: number): number {
  if (held.length === 0) return 0;
  return Math.min(...held.map((entry) => entry.at)) - count;
}

export function createIndexedDbOutboxStore(
  database: () => Promise<IDBDatabase>,
  keyValueStoreName: string,
): OutboxRecordStore {
  async function strict(
    stores: string[],
    work: (transaction: IDBTransaction) => void,
  ): Promise<void> {
    const db = await database();
    const transaction = db.transaction(stores, 'readwrite', { durability: 'strict' });
    const done = transactionDone(transaction);
    work(transaction);
    await done;
  }

  return {
    async readAll() {
      const db = await database();
      const transaction = db.transaction(OUTBOX_STORE, 'readonly');
      const store = transaction.objectStore(OUTBOX_STORE);
      const [keys, values] = await Promise.all([
        requestResult(store.getAllKeys()),
        requestResult(store.getAll() as IDBRequest<unknown[]>),
      ]);
      const entries: StoredOutboxEntry[] = [];
      const unreadable: UnreadableRecord[] = [];
      keys.forEach((key, index) => {
        const value = values[index];
        if (isStoredEntry(key, value)) entries.push(value);
        else unreadable.push({ key, text: describeValue(value) });
      });
      entries.sort(inQueueOrder);
      return { entries, unreadable };
    },
    write(puts, deletes) {
      if (puts.length === 0 && deletes.length === 0) return Promise.resolve();
      return strict([OUTBOX_STORE], (transaction) => {
        const store = transaction.objectStore(OUTBOX_STORE);
        for (const id of deletes) store.delete(id);
        for (const entry of puts) store.put(entry, entry.id);
      });
    },
    async moveIn(legacyKey, entries, aside) {
      let moved = false;
      await strict([keyValueStoreName, OUTBOX_STORE], (transaction) => {
        const kv = transaction.objectStore(keyValueStoreName);
        const store = transaction.objectStore(OUTBOX_STORE);
        // Everything happens in the callbacks of this one transaction, so no other page's
        // move or write can land between the check and the move.
        kv.getKey(legacyKey).onsuccess = (present) => {
          if ((present.target as IDBRequest<IDBValidKey | undefined>).result === undefined) return;
          // Every key, readable or not: a record that cannot be read is kept, not replaced.
          const keys = store.getAllKeys();
          store.getAll().onsuccess = (read) => {
            const held = (read.target as IDBRequest<unknown[]>).result.filter(isEntryValue);
            const heldIds = new Set<unknown>(keys.result);
            const first = placesBefore(held, entries.length);
            entries.forEach((entry, index) => {
              if (!heldIds.has(entry.id)) store.put({ ...entry, at: first + index }, entry.id);
            });
            if (aside !== null) kv.put(aside.text, aside.key);
            kv.delete(legacyKey);
            moved = true;
          };
        };
      });
      return moved;
    },
    setAside(aside, keys) {
      return strict([keyValueStoreName, OUTBOX_STORE], (transaction) => {
        transaction.objectStore(keyValueStoreName).put(aside.text, aside.key);
        const store = transaction.objectStore(OUTBOX_STORE);
        for (const key of keys) store.delete(key);
      });
    },
    async clear(legacyKey) {
      const db = await database();
      const transaction = db.transaction([keyValueStoreName, OUTBOX_STORE], 'readwrite');
      const done = transactionDone(transaction);
      transaction.objectStore(OUTBOX_STORE).clear();
      transaction.objectStore(keyValueStoreName).delete(legacyKey);
      await done;
    },
  };
}
