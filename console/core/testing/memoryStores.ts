/**
 * In-memory stand-ins for the web view's storage, for unit tests in node, which has
 * neither `localStorage` nor IndexedDB. Tests that need the real IndexedDB code path use
 * fake-indexeddb instead; these keep timer-driven tests free of its task scheduling.
 */
import type { KeyValueStore } from '../platform/keyValueStore';
import {
  inQueueOrder,
  placesBefore,
  type OutboxRecordStore,
  type StoredOutboxEntry,
} from '../platform/outboxStore';
import { moveNote, type StoredRow, type TableRowStore } from '../platform/tableRowStore';

export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();

  get length(): number {
    return this.items.size;
  }

  clear(): void {
    this.items.clear();
  }

  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }

  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }

  removeItem(key: string): void {
    this.items.delete(key);
  }

  setItem(key: string, value: string): void {
    this.items.set(key, value);
  }
}

export interface MemoryKeyValueStore extends KeyValueStore {
  readonly data: Map<string, string>;
  /** The rows of each table by id, and the notes of tables moved into rows. */
  readonly tableRows: Map<string, Map<string, StoredRow>>;
  readonly tableNotes: Map<string, string>;
  /** The outbox's records by mutation id. */
  readonly outboxEntries: Map<string, StoredOutboxEntry>;
  /** While true, writes and removals fail as a full disk would. */
  failWrites: boolean;
}

export function createMemoryKeyValueStore(): MemoryKeyValueStore {
  const data = new Map<string, string>();
  const tableRows = new Map<string, Map<string, StoredRow>>();
  const tableNotes = new Map<string, string>();
  const rowsOf = (table: string) => {
    let rows = tableRows.get(table);
    if (rows === undefined) {
      rows = new Map();
      tableRows.set(table, rows);
    }
    return rows;
  };
  const writing = <T>(work: () => T): Promise<T> =>
    store.failWrites ? Promise.reject(new Error('QuotaExceededError')) : Promise.resolve(work());
  const rows: TableRowStore = {
    readPage(table, afterId, limit) {
      const ids = [...rowsOf(table).keys()].filter((id) => afterId === null || id > afterId);
      ids.sort();
      return Promise.resolve(
        ids.slice(0, limit).flatMap((id) => tableRows.get(table)?.get(id) ?? []),
      );
    },
    write: (table, puts, deletes) =>
      writing(() => {
        const held = rowsOf(table);
        for (const id of deletes) held.delete(id);
        for (const row of puts) held.set(row.id, row);
      }),
    moveIn: (table, legacyKey, stored) =>
      writing(() => {
        if (!data.has(legacyKey)) return false;
        const held = rowsOf(table);
        for (const row of stored) if (!held.has(row.id)) held.set(row.id, row);
        tableNotes.set(table, moveNote(stored.length));
        data.delete(legacyKey);
        return true;
      }),
    clear: (table, legacyKey) =>
      writing(() => {
        tableRows.delete(table);
        tableNotes.delete(table);
        data.delete(legacyKey);
      }),
  };
  const outboxEntries = new Map<string, StoredOutboxEntry>();
  const outbox: OutboxRecordStore = {
    readAll: () =>
      Promise.resolve({ entries: [...outboxEntries.values()].sort(inQueueOrder), unreadable: [] }),
    write: (puts, deletes) =>
      writing(() => {
        for (const id of deletes) outboxEntries.delete(id);
        for (const entry of puts) outboxEntries.set(entry.id, entry);
      }),
    moveIn: (legacyKey, entries, aside) =>
      writing(() => {
        if (!data.has(legacyKey)) return false;
        const first = placesBefore([...outboxEntries.values()], entries.length);
        entries.forEach((entry, index) => {
          if (!outboxEntries.has(entry.id))
            outboxEntries.set(entry.id, { ...entry, at: first + index });
        });
        if (aside !== null) data.set(aside.key, aside.text);
        data.delete(legacyKey);
        return true;
      }),
    setAside: (aside, keys) =>
      writing(() => {
        data.set(aside.key, aside.text);
        for (const key of keys) outboxEntries.delete(key as string);
      }),
    clear: (legacyKey) =>
      writing(() => {
        outboxEntries.clear();
        data.delete(legacyKey);
      }),
  };
  const store: MemoryKeyValueStore = {
    data,
    tableRows,
    tableNotes,
    outboxEntries,
    rows,
    outbox,
    failWrites: false,
    get: (key) => Promise.resolve(data.get(key) ?? null),
    set: (key, value) => {
      if (store.failWrites) return Promise.reject(new Error('QuotaExceededError'));
      data.set(key, value);
      return Promise.resolve();
    },
    remove: (key) => {
      if (store.failWrites) return Promise.reject(new Error('QuotaExceededError'));
      data.delete(key);
      return Promise.resolve();
    },
  };
  return store;
}
