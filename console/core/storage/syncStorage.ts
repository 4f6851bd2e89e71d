/**
 * Sync storage: the key/value layer under the sync tables, the outbox, the sync meta
 * and the forced-offline flag. Every key is "kovrin.sync." followed by a name; values
 * are JSON text. Failures never reach the caller: a read gives null (or, through `read`,
 * says what went wrong), a write or removal resolves false, and the in-memory state stays
 * the source of truth until the next write.
 *
 * The sync tables' rows are stored one record per row (`tableRows`); the key
 * `table.<name>` is where earlier builds kept a whole table, read once to move it.
 */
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
  outbox: 'outbox',
  forcedOffline: 'forced_offline',
  /** Where earlier builds stored a whole table as one text. */
  table: (name: string) => `table.${name}`,
  /** Where a stored outbox that could not be read is kept, so that nothing is lost. */
  outboxUnreadable: (at: number) => `outbox.unreadable.${at}`,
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
