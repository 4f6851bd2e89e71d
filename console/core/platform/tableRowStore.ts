/**
 * The sync tables' rows on IndexedDB, one record per row, so that a change costs what it
 * changed: a sale writes its order row, not the shop's order history.
 *
 * Object store "rows": key [table, row id], value a `StoredRow` (the row's JSON text and
 * its place in the table). Object store "tables": key the table name, value the JSON text
 * of a note written when a table stored whole by an earlier build was moved into rows.
 * Table writes use the browser's default durability, as they always have: what a sale
 * must not lose is in the outbox, which is written strictly.
 */
import { requestResult, transactionDone } from './indexedDbRequests';

export const ROWS_STORE = 'rows';
export const TABLES_STORE = 'tables';

export interface StoredRow {
  readonly id: string;
  /** The row's place in its table: rows load in this order, so the table keeps its order. */
  readonly at: number;
  /** The row's JSON text. */
  readonly text: string;
}

export interface TableRowStore {
  /** Up to `limit` rows of the table in id order, after `afterId` (from the first if null). */
  readPage(table: string, afterId: string | null, limit: number): Promise<StoredRow[]>;
  /** Stores and removes rows of one table in one transaction. */
  write(table: string, puts: readonly StoredRow[], deletes: readonly string[]): Promise<void>;
  /**
   * Moves a table stored whole under `legacyKey` into rows, in one transaction: adds the
   * rows the table does not hold already (a row stored as a row is newer than the whole
   * table), notes the move, and removes the key. Does nothing, and resolves false, when
   * the key is gone by then (another page moved it first).
   */
  moveIn(table: string, legacyKey: string, rows: readonly StoredRow[]): Promise<boolean>;
  /** Removes every row of the table, its note, and the key it was stored whole under. */
  clear(table: string, legacyKey: string): Promise<void>;
}

/** The note stored when a whole table was moved into rows. */
export function moveNote(rowCount: number): string {
  return JSON.stringify({ moved_rows: rowCount, moved_at: new Date().toISOString() });
}

export function createIndexedDbRowStore(
  database: () => Promise<IDBDatabase>,
  keyValueStoreName: string,
  keyRange: typeof IDBKeyRange,
): TableRowStore {
  function tableRange(table: string, afterId: string | null = null): IDBKeyRange {
    // An array key sorts after every text, so [table, []] bounds every [table, id].
    return afterId === null
      ? keyRange.bound([table], [table, []])
      : keyRange.bound([table, afterId], [table, []], true);
  }

  return {
    async readPage(table, afterId, limit) {
      const db = await database();
      const transaction = db.transaction(ROWS_STORE, 'readonly');
      const request = transaction.objectStore(ROWS_STORE).getAll(tableRange(table, afterId), limit);
      return (await requestResult(request)) as StoredRow[];
    },
    async write(table, puts, deletes) {
      if (puts.length === 0 && deletes.length === 0) return;
      const db = await database();
      const transaction = db.transaction(ROWS_STORE, 'readwrite', { durability: 'default' });
      const done = transactionDone(transaction);
      const rows = transaction.objectStore(ROWS_STORE);
      for (const id of deletes) rows.delete([table, id]);
      for (const row of puts) rows.put(row, [table, row.id]);
      await done;
    },
    async moveIn(table, legacyKey, stored) {
      const db = await database();
      const transaction = db.transaction(
        [keyValueStoreName, ROWS_STORE, TABLES_STORE],
        'readwrite',
      );
      const done = transactionDone(transaction);
      const kv = transaction.objectStore(keyValueStoreName);
      const rows = transaction.objectStore(ROWS_STORE);
      let moved = false;
      // Everything happens in the callbacks of this one transaction, so no other page's
      // write can land between the check and the move.
      kv.getKey(legacyKey).onsuccess = (present) => {
        if ((present.target as IDBRequest<IDBValidKey | undefined>).result === undefined) return;
        rows.getAllKeys(tableRange(table)).onsuccess = (keys) => {
          const held = new Set(
            (keys.target as IDBRequest<IDBValidKey[]>).result.map(
              (key) => (key as [string, string])[1],
            ),
          );
          for (const row of stored) {
            if (!held.has(row.id)) rows.put(row, [table, row.id]);
          }
          transaction.objectStore(TABLES_STORE).put(moveNote(stored.length), table);
          kv.delete(legacyKey);
          moved = true;
        };
      };
      await done;
      return moved;
    },
    async clear(table, legacyKey) {
      const db = await database();
      const transaction = db.transaction(
        [keyValueStoreName, ROWS_STORE, TABLES_STORE],
        'readwrite',
      );
      const done = transactionDone(transaction);
      transaction.objectStore(ROWS_STORE).delete(tableRange(table));
      transaction.objectStore(TABLES_STORE).delete(table);
      transaction.objectStore(keyValueStoreName).delete(legacyKey);
      await done;
    },
  };
}
