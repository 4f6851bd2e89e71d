/**
 * Asynchronous text key/value storage on IndexedDB: one object store, the key is the
 * full key text and the value the stored text. The sync layer keeps its tables, outbox
 * and meta here because a shop's catalogue outgrows `localStorage`, and because a
 * strict-durability write lets the till say "recorded" only once a sale is on disk.
 *
 * A large value (a whole sync table) is stored as a Blob rather than a string: putting a
 * string copies all of it on the page's thread while IndexedDB serialises it, which for a
 * shop's order history blocks the till for seconds, whereas a Blob's contents go to the
 * browser's blob storage and the put only clones a handle. Reads accept either container,
 * so values stored as strings by earlier builds stay readable.
 *
 * The sync tables' rows live beside it in the same database (object stores "rows" and
 * "tables", see tableRowStore.ts), so that one transaction can move a table stored whole
 * by an earlier build into its rows. The outbox has one record per queued change in the
 * object store "outbox" (see outboxStore.ts), beside the key where earlier builds kept
 * the whole queue, for the same reason.
 */

import {
  createIndexedDbRowStore,
  ROWS_STORE,
  TABLES_STORE,
  type TableRowStore,
} from './tableRowStore';
import { requestResult, transactionDone } from './indexedDbRequests';
import { createIndexedDbOutboxStore, OUTBOX_STORE, type OutboxRecordStore } from './outboxStore';

export interface WriteOptions {
  /** Resolve only once the write is flushed to disk ('strict' durability). */
  durable?: boolean;
}

export interface KeyValueStore {
  get(key: string): Promise<string | null>;
  set(key: string, value: string, options?: WriteOptions): Promise<void>;
  remove(key: string): Promise<void>;
  /**
   * Stores the text made of `parts` in order, without joining them into one string first.
   * Stores without it are given the joined text.
   */
  setParts?(key: string, parts: readonly string[], options?: WriteOptions): Promise<void>;
  /** The sync tables' rows, one record per row, in the same database. */
  readonly rows: TableRowStore;
  /** The outbox, one record per queued change, in the same database. */
  readonly outbox: OutboxRecordStore;
}

export const SYNC_DATABASE_NAME = 'kovrin-sync';
const STORE_NAME = 'kv';
const OBJECT_STORES = [STORE_NAME, ROWS_STORE, TABLES_STORE, OUTBOX_STORE] as const;
/**
 * Below this many characters a value is stored as a string: each Blob is a file of its
 * own in the browser's blob storage, which costs more than copying a small string.
 */
export const BLOB_VALUE_MIN_CHARS = 64 * 1024;

function openVersion(factory: IDBFactory, name: string, version?: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = version === undefined ? factory.open(name) : factory.open(name, version);
    request.onupgradeneeded = () => {
      const db = request.result;
      for (const name of OBJECT_STORES) {
        if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
      }
    };
    request.onsuccess = () => {
      resolve(request.result);
    };
    request.onerror = () => {
      reject(request.error ?? new Error('Could not open IndexedDB'));
    };
    request.onblocked = () => {
      reject(new Error('Opening IndexedDB is blocked by another connection'));
    };
  });
}

function hasEveryStore(db: IDBDatabase): boolean {
  return OBJECT_STORES.every((store) => db.objectStoreNames.contains(store));
}

/**
 * Opens the database at whatever version it has (a newer build may have raised it),
 * adding the object stores with an upgrade only when one is missing. Another page of
 * this build may be upgrading at the same moment: when its upgrade got there first, the
 * database is simply opened again at the version it now has.
 */
async function openDatabase(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  const db = await openVersion(factory, name);
  if (hasEveryStore(db)) return db;
  const next = db.version + 1;
  db.close();
  try {
    return await openVersion(factory, name, next);
  } catch (error) {
    if (!(error instanceof DOMException) || error.name !== 'VersionError') throw error;
    const again = await openVersion(factory, name);
    if (hasEveryStore(again)) return again;
    again.close();
    throw error;
  }
}

/**
 * A store on the given IndexedDB factory; the database is opened on first use. Key ranges
 * are made by `keyRange`, the factory's own (the page's, unless a test brings another
 * IndexedDB).
 */
export function createIndexedDbStore(
  factory: IDBFactory,
  databaseName: string = SYNC_DATABASE_NAME,
  keyRange: typeof IDBKeyRange = globalThis.IDBKeyRange,
): KeyValueStore {
  let connection: Promise<IDBDatabase> | null = null;

  function database(): Promise<IDBDatabase> {
    if (connection === null) {
      const opening = openDatabase(factory, databaseName).then((db) => {
        // A connection closed by the browser (or to let an upgrade through) is reopened
        // by the next call instead of failing every later write.
        const forget = () => {
          if (connection === opening) connection = null;
        };
        db.onclose = forget;
        db.onversionchange = () => {
          db.close();
          forget();
        };
        return db;
      });
      opening.catch(() => {
        if (connection === opening) connection = null;
      });
      connection = opening;
    }
    return connection;
  }

  async function put(key: string, value: string | Blob, options?: WriteOptions): Promise<void> {
    const db = await database();
    const transaction = db.transaction(STORE_NAME, 'readwrite', {
      durability: options?.durable === true ? 'strict' : 'default',
    });
    const done = transactionDone(transaction);
    transaction.objectStore(STORE_NAME).put(value, key);
    await done;
  }

  return {
    async get(key) {
      const db = await database();
      const transaction = db.transaction(STORE_NAME, 'readonly');
      const request: IDBRequest<unknown> = transaction.objectStore(STORE_NAME).get(key);
      const value = await requestResult(request);
      if (typeof value === 'string') return value;
      return value instanceof Blob ? value.text() : null;
    },
    set: put,
    setParts(key, parts, options) {
      let chars = 0;
      for (const part of parts) chars += part.length;
      const value =
        chars < BLOB_VALUE_MIN_CHARS
          ? parts.join('')
          : new Blob([...parts], { type: 'application/json' });
      return put(key, value, options);
    },
    async remove(key) {
      const db = await database();
      const transaction = db.transaction(STORE_NAME, 'readwrite');
      const done = transactionDone(transaction);
      transaction.objectStore(STORE_NAME).delete(key);
      await done;
    },
    rows: createIndexedDbRowStore(database, STORE_NAME, keyRange),
    outbox: createIndexedDbOutboxStore(database, STORE_NAME),
  };
}

const storesByFactory = new WeakMap<IDBFactory, KeyValueStore>();

/**
 * The store on the web view's own IndexedDB. Operations reject where IndexedDB is
 * missing; the sync storage treats that as "nothing stored".
 */
export function browserKeyValueStore(): KeyValueStore {
  const factory = (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (factory === undefined) {
    const missing = () => Promise.reject(new Error('IndexedDB is not available'));
    return {
      get: missing,
      set: missing,
      remove: missing,
      setParts: missing,
      rows: { readPage: missing, write: missing, moveIn: missing, clear: missing },
      outbox: {
        readAll: missing,
        write: missing,
        moveIn: missing,
        setAside: missing,
        clear: missing,
      },
    };
  }
  let store = storesByFactory.get(factory);
  if (store === undefined) {
    store = createIndexedDbStore(factory);
    storesByFactory.set(factory, store);
  }
  return store;
}
