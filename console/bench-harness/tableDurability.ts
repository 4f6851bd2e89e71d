/**
 * A whole table stored durably the way the table store stores it (text in parts, so a
 * Blob once it is large), and what a freshly started page reads back: for the check that
 * a table write that has resolved survives the browser being killed.
 */
import { browserKeyValueStore, SYNC_DATABASE_NAME } from '../core/platform/keyValueStore';
import { KEYS, SYNC_KEY_PREFIX } from '../core/storage/syncStorage';

// A table of its own, so that no table store's debounced write lands on it meanwhile.
const TABLE_KEY = SYNC_KEY_PREFIX + KEYS.table('durability_check');

export interface WrittenText {
  chars: number;
  sha256: string;
}

export interface StoredTableText extends WrittenText {
  /** How the value sits in IndexedDB. */
  container: 'absent' | 'string' | 'Blob' | 'other';
}

async function sha256(text: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The raw value under the key, read past the key/value layer to see its container. */
function rawValue(key: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(SYNC_DATABASE_NAME);
    open.onerror = () => {
      reject(open.error ?? new Error(`could not open ${SYNC_DATABASE_NAME}`));
    };
    open.onsuccess = () => {
      const request = open.result.transaction('kv').objectStore('kv').get(key);
      request.onsuccess = () => {
        resolve(request.result);
        open.result.close();
      };
      request.onerror = () => {
        reject(request.error ?? new Error(`could not read ${key}`));
      };
    };
  });
}

function containerOf(value: unknown): StoredTableText['container'] {
  if (value === undefined) return 'absent';
  if (typeof value === 'string') return 'string';
  return value instanceof Blob ? 'Blob' : 'other';
}

/**
 * Writes a table of `rowCount` order rows (text beyond ASCII in every row) with strict
 * durability and resolves as soon as the write has, with the length and digest of the
 * text written (taken before the write, so that a kill can follow it at once).
 */
export async function writeTableDurably(rowCount: number): Promise<WrittenText> {
  const parts = ['{"rows":['];
  for (let n = 0; n < rowCount; n += 1) {
    if (n > 0) parts.push(',');
    parts.push(
      JSON.stringify({
        _id: `crash-order-${n}`,
        customer: 'Wanjikũ Ñjoroge',
        notes: `🧾 receipt "${n}" \\ paid`,
        total: n * 1.5,
      }),
    );
  }
  parts.push(']}');
  const text = parts.join('');
  const written = { chars: text.length, sha256: await sha256(text) };
  const store = browserKeyValueStore();
  if (store.setParts === undefined) throw new Error('the IndexedDB store takes no parts');
  await store.setParts(TABLE_KEY, parts, { durable: true });
  return written;
}

/** What is stored for that table, read through the console's key/value layer. */
export async function storedTableText(): Promise<StoredTableText> {
  const container = containerOf(await rawValue(TABLE_KEY));
  const text = (await browserKeyValueStore().get(TABLE_KEY)) ?? '';
  return { container, chars: text.length, sha256: await sha256(text) };
}
