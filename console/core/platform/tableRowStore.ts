/**
 * The sync tables' rows on IndexedDB, one record per row, so that a change costs what it
 * changed: a sale writes its order row, not the shop's order history.
 *
 * Object store "rows": key [table, row id], value a `StoredRow` (the row's JSON text and
 * its place in the table), or a `RemovedRow` marking a row removed that a pack still holds.
 * A write of many rows at once (a pull) stores them instead as packs, key [table, [number]],
 * value a `StoredPack` of up to a few hundred rows: IndexedDB's cost is mostly per record,
 * so a pull of 50,000 rows stored one record each takes seconds to write and to read back,
 * and a hundred packs take a tenth of that. A row's record, when it has one, is newer than
 * any pack entry of it (a write to a packed row stores its record; a pack write removes the
 * records of the rows it holds), and of two packs the higher number is the newer.
 * Object store "tables": key the table name, value the JSON text of a note written when a
 * table stored whole by an earlier build was moved into rows.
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

/** A removed row that a pack still holds: hides the pack's entry. */
export interface RemovedRow {
  readonly id: string;
  readonly removed: true;
}

/** Rows stored together in one record, in their order: ids, places and texts side by side. */
export interface StoredPack {
  readonly ids: readonly string[];
  readonly ats: readonly number[];
  readonly texts: readonly string[];
}

/** One transaction of a packed write; every part may be empty. */
export interface PackedWrite {
  /** New packs by their number (higher than every pack they supersede). */
  readonly packs: readonly { readonly number: number; readonly pack: StoredPack }[];
  /** Row records to store. */
  readonly puts: readonly StoredRow[];
  /** Ids whose row record (or removal mark) is deleted. */
  readonly deletes: readonly string[];
  /** Ids removed while a pack still holds them: a removal mark is stored. */
  readonly removals: readonly string[];
  /** Packs that hold nothing current any more. */
  readonly dropPacks: readonly number[];
}

/** Everything stored of a table: its packs in number order, then its row records. */
export interface StoredTable {
  readonly packs: readonly { readonly number: number; readonly pack: StoredPack }[];
  readonly records: readonly (StoredRow | RemovedRow)[];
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
  /**
   * Stores packs and records in one transaction. Stores without it are written one record
   * per row through `write`.
   */
  writePacked?(table: string, write: PackedWrite): Promise<void>;
  /**
   * The table's packs and records, read `packsPerRead` packs and `recordsPerRead` records
   * per request, each request's answer given to `onPart` as it lands (so that the page can
   * process one while the next is read).
   */
  readAll?(table: string, parts: ReadParts): Promise<void>;
}

export interface ReadParts {
  readonly packsPerRead: number;
  readonly recordsPerRead: number;
  onPacks(packs: { readonly number: number; readonly pack: StoredPack }[]): void | Promise<void>;
  onRecords(records: (StoredRow | RemovedRow)[]): void | Promise<void>;
}

export function isRemovedRow(value: unknown): value is RemovedRow {
  return (
    typeof value === 'object' &&
    value !== null &&
    (value as { removed?: unknown }).removed === true &&
    typeof (value as { id?: unknown }).id === 'string'
  );
}

function isStoredRow(value: unknown): value is StoredRow {
  if (typeof value !== 'object' || value === null) return false;
  const { id, at, text } = value as Record<string, unknown>;
  return typeof id === 'string' && typeof at === 'number' && typeof text === 'string';
}

/** The number of a pack's key [table, [number]]; null for any other key. */
function packNumber(key: IDBValidKey): number | null {
  const inner: unknown = Array.isArray(key) ? key[1] : undefined;
  const number: unknown = Array.isArray(inner) ? inner[0] : undefined;
  return typeof number === 'number' ? number : null;
}

/** The pack a stored value holds; null for a value that is not one. */
function storedPack(value: unknown): StoredPack | null {
  if (typeof value !== 'object' || value === null) return null;
  const { ids, ats, texts } = value as Record<string, unknown>;
  const sameLength =
    Array.isArray(ids) &&
    Array.isArray(ats) &&
    Array.isArray(texts) &&
    ids.length === ats.length &&
    ids.length === texts.length;
  return sameLength ? (value as StoredPack) : null;
}

/**
 * The rows a table's packs and records hold now, by id: packs in number order, a later
 * one winning, then the records over them (a removal mark removing the row).
 */
export function currentRows(stored: StoredTable): Map<string, StoredRow> {
  const rows = new Map<string, StoredRow>();
  for (const { pack } of stored.packs) {
    pack.ids.forEach((id, index) => {
      const at = pack.ats[index];
      const text = pack.texts[index];
      if (typeof id === 'string' && typeof at === 'number' && typeof text === 'string') {
        rows.set(id, { id, at, text });
      }
    });
  }
  for (const record of stored.records) {
    if (isRemovedRow(record)) rows.delete(record.id);
    else rows.set(record.id, record);
  }
  return rows;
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
  // Pack keys [table, [number]] sort after every [table, id] and before the next table.
  function packRange(table: string, afterNumber: number | null = null): IDBKeyRange {
    return afterNumber === null
      ? keyRange.bound([table, [-Infinity]], [table, [Infinity]])
      : keyRange.bound([table, [afterNumber]], [table, [Infinity]], true);
  }
  function everythingOf(table: string): IDBKeyRange {
    return keyRange.bound([table], [table, [Infinity]]);
  }

  type PackPart = { number: number; pack: StoredPack }[];

  async function readPacks(
    db: IDBDatabase,
    table: string,
    after: number | null,
    limit: number,
  ): Promise<{ packs: PackPart; last: number | null; full: boolean }> {
    const store = db.transaction(ROWS_STORE, 'readonly').objectStore(ROWS_STORE);
    const [keys, values]: [IDBValidKey[], unknown[]] = await Promise.all([
      requestResult(store.getAllKeys(packRange(table, after), limit)),
      requestResult(store.getAll(packRange(table, after), limit)),
    ]);
    const packs: PackPart = [];
    keys.forEach((key, index) => {
      const number = packNumber(key);
      const pack = storedPack(values[index]);
      if (number !== null && pack !== null) packs.push({ number, pack });
    });
    const lastKey = keys.at(-1);
    return {
      packs,
      last: lastKey === undefined ? null : packNumber(lastKey),
      full: keys.length >= limit,
    };
  }

  async function readEverything(table: string, parts: ReadParts): Promise<void> {
    const db = await database();
    // The next packs are read while the page takes in the last ones.
    let reading = readPacks(db, table, null, parts.packsPerRead);
    for (;;) {
      const { packs, last, full } = await reading;
      const more = full && last !== null;
      if (more) {
        reading = readPacks(db, table, last, parts.packsPerRead);
        // Awaited on the next turn; a failure of the page's own work drops it.
        reading.catch(() => undefined);
      }
      if (packs.length > 0) await parts.onPacks(packs);
      if (!more) break;
    }
    let afterId: string | null = null;
    for (;;) {
      const store = db.transaction(ROWS_STORE, 'readonly').objectStore(ROWS_STORE);
      const page = (await requestResult(
        store.getAll(tableRange(table, afterId), parts.recordsPerRead),
      )) as unknown[];
      const records = page.filter(
        (value): value is StoredRow | RemovedRow => isRemovedRow(value) || isStoredRow(value),
      );
      if (records.length > 0) await parts.onRecords(records);
      const last = (page.at(-1) as { id?: unknown } | undefined)?.id;
      if (page.length < parts.recordsPerRead || typeof last !== 'string') break;
      afterId = last;
    }
  }

  return {
    async readPage(table, afterId, limit) {
      // Every row the table holds now, packs included, in id order: for readers past the
      // table store (its own load reads everything at once with `readAll`).
      const packs: { number: number; pack: StoredPack }[] = [];
      const records: (StoredRow | RemovedRow)[] = [];
      await readEverything(table, {
        packsPerRead: 64,
        recordsPerRead: 1000,
        onPacks: (part) => {
          packs.push(...part);
        },
        onRecords: (part) => {
          records.push(...part);
        },
      });
      const rows = [...currentRows({ packs, records }).values()].filter(
        (row) => afterId === null || row.id > afterId,
      );
      rows.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
      return rows.slice(0, limit);
    },
    readAll: readEverything,
    async writePacked(table, write) {
      const db = await database();
      const transaction = db.transaction(ROWS_STORE, 'readwrite', { durability: 'default' });
      const done = transactionDone(transaction);
      const rows = transaction.objectStore(ROWS_STORE);
      for (const number of write.dropPacks) rows.delete([table, [number]]);
      for (const id of write.deletes) rows.delete([table, id]);
      for (const id of write.removals) rows.put({ id, removed: true }, [table, id]);
      for (const row of write.puts) rows.put(row, [table, row.id]);
      for (const { number, pack } of write.packs) rows.put(pack, [table, [number]]);
      await done;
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
          // Rows held in packs are newer than the whole table too.
          rows.getAll(packRange(table)).onsuccess = (packs) => {
            for (const value of (packs.target as IDBRequest<unknown[]>).result) {
              for (const id of storedPack(value)?.ids ?? []) held.add(id);
            }
            for (const row of stored) {
              if (!held.has(row.id)) rows.put(row, [table, row.id]);
            }
            transaction.objectStore(TABLES_STORE).put(moveNote(stored.length), table);
            kv.delete(legacyKey);
            moved = true;
          };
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
      transaction.objectStore(ROWS_STORE).delete(everythingOf(table));
      transaction.objectStore(TABLES_STORE).delete(table);
      transaction.objectStore(keyValueStoreName).delete(legacyKey);
      await done;
    },
  };
}
