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
 */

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
}

export const SYNC_DATABASE_NAME = 'kovrin-sync';
const STORE_NAME = 'kv';
/**
 * Below this many characters a value is stored as a string: each Blob is a file of its
 * own in the browser's blob storage, which costs more than copying a small string.
 */
export const BLOB_VALUE_MIN_CHARS = 64 * 1024;

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => {
      resolve(request.result);
    };
    request.onerror = () => {
      reject(request.error ?? new Error('IndexedDB request failed'));
    };
  });
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => {
      resolve();
    };
    transaction.onerror = () => {
      reject(transaction.error ?? new Error('IndexedDB transaction failed'));
    };
    transaction.onabort = () => {
      reject(transaction.error ?? new Error('IndexedDB transaction aborted'));
    };
  });
}

function openVersion(factory: IDBFactory, name: string, version?: number): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = version === undefined ? factory.open(name) : factory.open(name, version);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(STORE_NAME)) db.createObjectStore(STORE_NAME);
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

/**
 * Opens the database at whatever version it has (a newer build may have raised it),
 * adding the object store with an upgrade only when it is missing.
 */
async function openDatabase(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  const db = await openVersion(factory, name);
  if (db.objectStoreNames.contains(STORE_NAME)) return db;
  const next = db.version + 1;
  db.close();
  return openVersion(factory, name, next);
}

/** A store on the given IndexedDB factory; the database is opened on first use. */
export function createIndexedDbStore(
  factory: IDBFactory,
  databaseName: string = SYNC_DATABASE_NAME,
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
    return { get: missing, set: missing, remove: missing, setParts: missing };
  }
  let store = storesByFactory.get(factory);
  if (store === undefined) {
    store = createIndexedDbStore(factory);
    storesByFactory.set(factory, store);
  }
  return store;
}
