/**
 * A till's outbox as earlier builds left it (every queued change in one JSON list under
 * "kovrin.sync.outbox", in a database without the "outbox" object store), and what this
 * build makes of it: for the check that moving the queue into records loses no sale and
 * pushes none twice, even when the browser is killed in the middle of the move.
 */
import { buildOfflineOrder } from '../core/outbox/offlineOrder';
import { mintId, mintObjectIdHex } from '../core/outbox/ids';
import { hydrateOutbox, outboxSize, outboxSnapshot } from '../core/outbox/outbox';
import { SYNC_DATABASE_NAME } from '../core/platform/keyValueStore';
import { KEYS, SYNC_KEY_PREFIX } from '../core/storage/syncStorage';
import { startSync, stopSync, subscribeSyncStatus } from '../core/sync/engine';
import type { Backend } from './storageFigures';

const WHOLE_QUEUE_KEY = SYNC_KEY_PREFIX + KEYS.outbox;
/** The object stores of the build before the outbox had records of its own. */
const EARLIER_STORES = ['kv', 'rows', 'tables'];

function request<T>(read: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    read.onsuccess = () => {
      resolve(read.result);
    };
    read.onerror = () => {
      reject(read.error ?? new Error('IndexedDB request failed'));
    };
  });
}

function openEarlierDatabase(): Promise<IDBDatabase> {
  const opening = indexedDB.open(SYNC_DATABASE_NAME, 1);
  opening.onupgradeneeded = () => {
    for (const name of EARLIER_STORES) opening.result.createObjectStore(name);
  };
  return request(opening);
}

export interface EarlierOutbox {
  /** The mutation ids of the queued sales, in queue order. */
  saleIds: string[];
}

/** Writes `count` till sales queued offline, the way an earlier build stored them. */
export async function writeEarlierOutbox(count: number, sellerId: string): Promise<EarlierOutbox> {
  const at = new Date().toISOString();
  const queue = Array.from({ length: count }, (_, n) => {
    const clientUuid = mintId();
    const row = buildOfflineOrder(
      {
        sellerId,
        items: [
          { title: 'Maize flour 2 kg', price: 189, quantity: 2 },
          { title: 'Sugar 1 kg', price: 165.5, quantity: 1 },
        ],
        paymentMethod: 'cash',
        notes: `queued sale ${n} 🧾 "offline" \\ kept`,
      },
      { clientUuid, orderId: mintObjectIdHex(), itemIds: [mintObjectIdHex(), mintObjectIdHex()] },
      at,
    );
    return {
      id: clientUuid,
      table: 'orders',
      op: 'upsert',
      row,
      client_time: at,
      tries: 0,
      enqueued_at: Date.parse(at) + n,
    };
  });
  const db = await openEarlierDatabase();
  try {
    const writing = db.transaction('kv', 'readwrite', { durability: 'strict' });
    const done = new Promise<void>((resolve, reject) => {
      writing.oncomplete = () => {
        resolve();
      };
      writing.onabort = () => {
        reject(writing.error ?? new Error('the outbox could not be written'));
      };
    });
    writing.objectStore('kv').put(JSON.stringify(queue), WHOLE_QUEUE_KEY);
    await done;
  } finally {
    db.close();
  }
  return { saleIds: queue.map((entry) => entry.id) };
}

export interface OutboxLayout {
  /** Entries in the list stored whole, or null when that key is gone. */
  whole: number | null;
  /** Entries stored as records (ids, each once since they are the keys). */
  records: number;
}

/** The layout on disk, read past the console's modules. */
export async function outboxLayout(): Promise<OutboxLayout> {
  const db = await request(indexedDB.open(SYNC_DATABASE_NAME));
  try {
    const text: unknown = await request(
      db.transaction('kv').objectStore('kv').get(WHOLE_QUEUE_KEY),
    );
    const records = db.objectStoreNames.contains('outbox')
      ? await request(db.transaction('outbox').objectStore('outbox').count())
      : 0;
    return {
      whole: typeof text === 'string' ? (JSON.parse(text) as unknown[]).length : null,
      records,
    };
  } finally {
    db.close();
  }
}

/** Starts loading the outbox (moving a whole queue into records) without waiting for it. */
export function startLoadingOutbox(): void {
  void hydrateOutbox();
}

export interface PushedOutbox {
  /** The ids the loaded outbox held, in queue order. */
  loadedIds: string[];
  /** Entries left once the engine had pushed. */
  left: number;
}

/** Loads the outbox and lets the sync engine push it to the backend until it is empty. */
export async function pushOutbox(backend: Backend): Promise<PushedOutbox> {
  await hydrateOutbox();
  const loadedIds = outboxSnapshot().map((entry) => entry.id);
  // A failed push is retried by the engine: the caller's time-out reports one that never ends.
  const emptied = new Promise<void>((resolve) => {
    const unsubscribe = subscribeSyncStatus((status) => {
      if (outboxSize() === 0 && status.lastPulledAt !== null && !status.syncing) {
        unsubscribe();
        resolve();
      }
    });
  });
  await startSync({
    getToken: () => Promise.resolve(backend.token),
    getBaseURL: () => backend.apiBase,
    notify: () => undefined,
  });
  try {
    await emptied;
  } finally {
    await stopSync();
  }
  return { loadedIds, left: outboxSize() };
}
