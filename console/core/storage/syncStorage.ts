/**
 * Sync storage: the key/value layer under the sync tables, the outbox, the sync meta
 * and the forced-offline flag. Every key is "kovrin.sync." followed by a name; values
 * are JSON text. Failures never reach the caller: a read gives null, a write or removal
 * resolves false, and the in-memory state stays the source of truth until the next write.
 */
import {
  browserKeyValueStore,
  type KeyValueStore,
  type WriteOptions,
} from '../platform/keyValueStore';

export const SYNC_KEY_PREFIX = 'kovrin.sync.';

/** Names of the sync storage keys, without the prefix. */
export const KEYS = {
  meta: 'meta',
  outbox: 'outbox',
  forcedOffline: 'forced_offline',
  table: (name: string) => `table.${name}`,
} as const;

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
  /** The parsed value; null when absent, not valid JSON, or unreadable. */
  async get(name: string): Promise<unknown> {
    let text: string | null;
    try {
      text = await backend().get(SYNC_KEY_PREFIX + name);
    } catch (error) {
      warn('read', name, error);
      return null;
    }
    if (text === null) return null;
    try {
      return JSON.parse(text) as unknown;
    } catch {
      return null;
    }
  },

  /** Stores the value as JSON text; false when it could not be stored. */
  async set(name: string, value: unknown, options?: WriteOptions): Promise<boolean> {
    try {
      await backend().set(SYNC_KEY_PREFIX + name, JSON.stringify(value), options);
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
