/**
 * Sync storage: the key/value layer under the sync tables, the outbox, the sync meta
 * and the forced-offline flag. Every key is "kovrin.sync." followed by a name; values
 * are JSON text. Failures never reach the caller: a read gives null (or, through `read`,
 * says what went wrong), a write or removal resolves false, and the in-memory state stays
 * the source of truth until the next write.
 *
 * The sync tables' rows are stored one record per row (`tableRows`); the key
 * `table.<name>` is where earlier builds kept a whole table, read once to move it. The
 * outbox is stored one record per queued change (`outboxRecords`); the key `outbox` is
 * where earlier builds kept the whole queue, likewise read once to move it.
 */
import type { StoredOutbox, StoredOutboxEntry } from '../platform/outboxStore';
import {
  browserKeyValueStore,
  type KeyValueStore,
  type WriteOptions,
} from '../platform/keyValueStore';
import type { PackedWrite, ReadParts, StoredRow } from '../platform/tableRowStore';

export const SYNC_KEY_PREFIX = 'kovrin.sync.';

/** Names of the sync storage keys, without the prefix. */
export const KEYS = {
  meta: 'meta',
  /** Where earlier builds stored the whole outbox as one JSON list. */
  outbox: 'outbox',
  forcedOffline: 'forced_offline',
  /** Where earlier builds stored a whole table as one text. */
  table: (name: string) => `table.${name}`,
  /** Where a stored outbox that could not be read is kept, so that nothing is lost. */
  outboxUnreadable: (at: number) => `outbox.unreadable.${at}`,
  /** Where outbox records that could not be read are kept, as a JSON list of their texts. */
  outboxUnreadableRecords: (at: number) => `outbox.unreadable.${at}.records`,
} as const;

/**
 * What a read found. Callers that must not mistake a failed read for an empty one (the
 * outbox, whose stored sales would otherwise be overwritten) tell the cases apart.
 */
export type StoredRead =
  | { readonly status: 'absent' }
  | { readonly status: 'parsed'; readonly value: unknown; readonly text: string }
  | { readonly status: 'unparsable'; readonly text: string }
  | { readonly status: 'failed'; readonly error: unknown };

let override: KeyValueStore | null = null;

/**
 * Puts another key/value store under the sync storage (a test harness, or a page that
 * must not touch the web view's database). Null returns to the web view's IndexedDB.
 */
export function setSyncKeyValueStore(store: KeyValueStore | null): void {
  override = store;
}

function backend(): KeyValueStore {
  return override ?? browserKeyValueStore();
}

function warn(action: string, name: string, error: unknown): void {
  console.warn(`[storage] Could not ${action} ${SYNC_KEY_PREFIX}${name}`, error);
}

export const storage = {
  /** What is stored under the key: absent, parsed JSON, text that is not JSON, or a failure. */
  async read(name: string): Promise<StoredRead> {
    let text: string | null;
    try {
      text = await backend().get(SYNC_KEY_PREFIX + name);
    } catch (error) {
      return { status: 'failed', error };
    }
    if (text === null) return { status: 'absent' };
    try {
      return { status: 'parsed', value: JSON.parse(text) as unknown, text };
    } catch {
      return { status: 'unparsable', text };
    }
  },

  /** The parsed value; null when absent, not valid JSON, or unreadable. */
  async get(name: string): Promise<unknown> {
    const stored = await storage.read(name);
    if (stored.status === 'failed') warn('read', name, stored.error);
    return stored.status === 'parsed' ? stored.value : null;
  },

  /** Stores the value as JSON text; false when it could not be stored. */
  set(name: string, value: unknown, options?: WriteOptions): Promise<boolean> {
    return storage.setText(name, JSON.stringify(value), options);
  },

  /** Stores text that is already JSON (made without a second stringify); false on failure. */
  async setText(name: string, text: string, options?: WriteOptions): Promise<boolean> {
    try {
      await backend().set(SYNC_KEY_PREFIX + name, text, options);
      return true;
    } catch (error) {
      warn('write', name, error);
      return false;
    }
  },

  /**
   * Stores the JSON text made of `parts` in order, never joined on the page where the
   * store can take the parts as they are (a whole table runs to tens of megabytes).
   * False on failure.
   */
  async setParts(name: string, parts: readonly string[], options?: WriteOptions): Promise<boolean> {
    const store = backend();
    const key = SYNC_KEY_PREFIX + name;
    try {
      await (store.setParts === undefined
        ? store.set(key, parts.join(''), options)
        : store.setParts(key, parts, options));
      return true;
    } catch (error) {
      warn('write', name, error);
      return false;
    }
  },

  async remove(name: string): Promise<boolean> {
    try {
      await backend().remove(SYNC_KEY_PREFIX + name);
      return true;
    } catch (error) {
      warn('remove', name, error);
      return false;
    }
  },
};

function tableKey(table: string): string {
  return SYNC_KEY_PREFIX + KEYS.table(table);
}

function warnRows(action: string, table: string, error: unknown): void {
  console.warn(`[storage] Could not ${action} the rows of ${table}`, error);
}

/** The sync tables' rows, one stored record per row; failures are reported, never thrown. */
export const tableRows = {
  /** A page of the table's stored rows in id order; null when they could not be read. */
  async readPage(
    table: string,
    afterId: string | null,
    limit: number,
  ): Promise<StoredRow[] | null> {
    try {
      return await backend().rows.readPage(table, afterId, limit);
    } catch (error) {
      warnRows('read', table, error);
      return null;
    }
  },

  /** Stores and removes rows in one write; false when it could not be stored. */
  async write(
    table: string,
    puts: readonly StoredRow[],
    deletes: readonly string[],
  ): Promise<boolean> {
    try {
      await backend().rows.write(table, puts, deletes);
      return true;
    } catch (error) {
      warnRows('write', table, error);
      return false;
    }
  },

  /**
   * Moves the table stored whole under `table.<name>` into these rows and removes that
   * key, all or nothing; false when the move failed (the whole table stays where it was).
   */
  async moveIn(table: string, rows: readonly StoredRow[]): Promise<boolean> {
    try {
      await backend().rows.moveIn(table, tableKey(table), rows);
      return true;
    } catch (error) {
      warnRows('move', table, error);
      return false;
    }
  },

  /** Whether the store takes packed writes (else every row is a record of its own). */
  packs(): boolean {
    const rows = backend().rows;
    return rows.writePacked !== undefined && rows.readAll !== undefined;
  },

  /** One packed write, all or nothing; false when it could not be stored. */
  async writePacked(table: string, write: PackedWrite): Promise<boolean> {
    try {
      const rows = backend().rows;
      if (rows.writePacked === undefined) throw new Error('this store takes no packs');
      await rows.writePacked(table, write);
      return true;
    } catch (error) {
      warnRows('write', table, error);
      return false;
    }
  },

  /** Reads every pack and record of the table into `parts`; false when it could not. */
  async readAll(table: string, parts: ReadParts): Promise<boolean> {
    try {
      const rows = backend().rows;
      if (rows.readAll === undefined) throw new Error('this store takes no packs');
      await rows.readAll(table, parts);
      return true;
    } catch (error) {
      warnRows('read', table, error);
      return false;
    }
  },

  /** Removes the table's rows (and any whole table of an earlier build); false on failure. */
  async clear(table: string): Promise<boolean> {
    try {
      await backend().rows.clear(table, tableKey(table));
      return true;
    } catch (error) {
      warnRows('remove', table, error);
      return false;
    }
  },
};

function warnOutbox(action: string, error: unknown): void {
  console.warn(`[storage] Could not ${action} the outbox records`, error);
}

/** The outbox, one stored record per queued change; failures are reported, never thrown. */
export const outboxRecords = {
  /** Every stored entry in queue order, and the records that are not entries; null on failure. */
  async readAll(): Promise<StoredOutbox | null> {
    try {
      return await backend().outbox.readAll();
    } catch (error) {
      warnOutbox('read', error);
      return null;
    }
  },

  /** Stores and removes entries in one strict write; false when it could not be stored. */
  async write(puts: readonly StoredOutboxEntry[], deletes: readonly string[]): Promise<boolean> {
    try {
      await backend().outbox.write(puts, deletes);
      return true;
    } catch (error) {
      warnOutbox('write', error);
      return false;
    }
  },

  /**
   * Moves the queue stored whole under `outbox` into records and removes that key, all or
   * nothing, keeping `aside` (under its name) in the same write. True when moved, false
   * when the key was already gone, null when the move failed (the key stays as it was).
   */
  async moveIn(
    entries: readonly StoredOutboxEntry[],
    aside: { readonly name: string; readonly text: string } | null,
  ): Promise<boolean | null> {
    try {
      return await backend().outbox.moveIn(
        SYNC_KEY_PREFIX + KEYS.outbox,
        entries,
        aside === null ? null : { key: SYNC_KEY_PREFIX + aside.name, text: aside.text },
      );
    } catch (error) {
      warnOutbox('move', error);
      return null;
    }
  },

  /** Keeps `text` under `name` and removes the records of `keys`, together; false on failure. */
  async setAside(name: string, text: string, keys: readonly IDBValidKey[]): Promise<boolean> {
    try {
      await backend().outbox.setAside({ key: SYNC_KEY_PREFIX + name, text }, keys);
      return true;
    } catch (error) {
      warnOutbox('set aside', error);
      return false;
    }
  },

  /** Removes every entry (and the whole queue of an earlier build); false on failure. */
  async clear(): Promise<boolean> {
    try {
      await backend().outbox.clear(SYNC_KEY_PREFIX + KEYS.outbox);
      return true;
    } catch (error) {
      warnOutbox('remove', error);
      return false;
    }
  },
};
