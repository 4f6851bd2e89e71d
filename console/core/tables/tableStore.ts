/**
 * One sync table: an in-memory map of rows published as immutable snapshots, persisted
 * to sync storage with a debounced write.
 *
 * Rows are stored one record per row, and a write stores only the rows changed since the
 * last one (their ids are noted as they change), so a sale costs its own row, not the
 * table. A table has at most one write in progress; changes made meanwhile are written
 * together by one further write after it. Each stored row carries its place in the map,
 * so a reload gives the rows back in the order the page had them.
 *
 * Where the store keeps packs, a write of many rows (a pull's) stores them in packs of a
 * few hundred rather than a record each, and loading reads the packs back whole: the
 * browser's cost is mostly per record, and per-row records made a first pull's writes and
 * every later load take many times the parse of the same text. `packBook.ts` knows where
 * each row is stored; a later change to a packed row stores the row's own record.
 *
 * A table that an earlier build stored whole under one key is moved into rows when it is
 * first loaded, in one transaction that also removes the key: a kill at any moment leaves
 * either the whole table (moved again at the next start) or its rows, never neither.
 */
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';
import type { StoredRow } from '../platform/tableRowStore';
import { createPackBook, PACK_MIN_ROWS, PACK_ROWS } from './packBook';
import { KEYS, storage, tableRows } from '../storage/syncStorage';
import { isRecord } from '../json';
import {
  applyLocalChange,
  mergeBackendRows,
  rowId,
  rowMapFrom,
  type Row,
  type RowMap,
} from './rows';
import { rememberRowText, rowText } from './tableText';
import { startSlicedWork, type WorkSlices } from './workSlices';

export const FLUSH_DELAY_MS = 200;
/** Stored rows read per request while loading: one page's copy stays well under a frame. */
export const READ_PAGE_ROWS = 500;
/** Rows stored or removed per write transaction. */
export const WRITE_ROWS = 500;
/** Packs read per request while loading (a few megabytes of text). */
export const READ_PACKS = 8;

/** A new object for every change, so identity tells a reader that something changed. */
export interface TableSnapshot {
  readonly rows: RowMap;
  readonly version: number;
}

export interface TableStore {
  readonly table: string;
  getSnapshot(): TableSnapshot;
  subscribe(listener: () => void): () => void;
  /** Loads the persisted rows, once. */
  hydrate(): Promise<void>;
  /** Merges backend rows; true when anything changed. */
  applyRows(rows: readonly unknown[] | null | undefined): boolean;
  applyLocal(op: string, row: Row): void;
  /**
   * Writes pending changes now and resolves once every change made so far is stored: the
   * sync engine awaits it before it records how far it has pulled, so a reload can never
   * find the pull's position stored ahead of the rows it brought.
   */
  flushNow(): Promise<void>;
  /** Empties the table and removes its stored rows. */
  clear(): Promise<void>;
}

type Change =
  { kind: 'backend'; rows: readonly unknown[] } | { kind: 'local'; op: string; row: Row };

interface LoadedRow {
  readonly id: string;
  readonly at: number;
  readonly row: Row;
}

/** Whether a pack's entry is strictly later than a row record of the same row. */
function packedIsNewer(packed: Row, record: Row): boolean {
  const packedTime = packed.updated_at;
  const recordTime = record.updated_at;
  return (
    typeof packedTime === 'string' && typeof recordTime === 'string' && packedTime > recordTime
  );
}

/** The row a stored record holds, or null for a record that is not one of ours. */
function loadedRow(stored: unknown): LoadedRow | null {
  if (!isRecord(stored)) return null;
  const { id, at, text } = stored;
  if (typeof id !== 'string' || typeof at !== 'number' || typeof text !== 'string') return null;
  let row: unknown;
  try {
    row = JSON.parse(text);
  } catch {
    return null;
  }
  if (rowId(row) !== id) return null;
  rememberRowText(row as Row, text);
  return { id, at, row: row as Row };
}

export function createTableStore(table: string): TableStore {
  const key = KEYS.table(table);
  let snapshot: TableSnapshot = { rows: new Map(), version: 0 };
  const listeners = new Set<() => void>();
  let dirty = false;
  // Rows changed since the last write was taken; a write that failed puts its ids back.
  let dirtyIds = new Set<string>();
  // Each row's stored place, and the place of the next row added.
  const places = new Map<string, number>();
  let nextPlace = 0;
  let flushTimer: TimerId | null = null;
  // A flush between taking its snapshot and the end of its storage write.
  let writing = false;
  let persistence: Promise<unknown> = Promise.resolve();
  // The latest flush, settled once its write is over and `writing` is cleared.
  let lastFlush: Promise<void> = Promise.resolve();
  let hydrated = false;
  let hydration: Promise<void> | null = null;
  // Changes made before the stored rows were loaded, replayed over them once they are.
  let journal: Change[] = [];
  let clears = 0;
  const book = createPackBook();

  function notify(): void {
    for (const listener of [...listeners]) {
      try {
        listener();
      } catch (error) {
        console.warn(`[tables] A listener of ${table} failed`, error);
      }
    }
  }

  function persist(write: () => Promise<unknown>): Promise<void> {
    const next = persistence.then(write, write);
    persistence = next;
    return next.then(
      () => undefined,
      () => undefined,
    );
  }

  function scheduleFlush(): void {
    dirty = true;
    // Until the stored rows are loaded a write would replace them with a partial table;
    // while a write runs, the next one waits for it to end.
    if (flushTimer !== null || !hydrated || writing) return;
    flushTimer = startTimer(FLUSH_DELAY_MS, flush);
  }

  /** Writes the rows changed so far; changes made while it runs get a write after it. */
  function flush(): void {
    flushTimer = null;
    if (!dirty || writing) return;
    dirty = false;
    writing = true;
    const rows = snapshot.rows;
    const ids = dirtyIds;
    dirtyIds = new Set();
    const clearsAtStart = clears;
    lastFlush = persist(async () => {
      const puts: StoredRow[] = [];
      const deletes: string[] = [];
      const slices = startSlicedWork();
      for (const id of ids) {
        if (slices.sliceUsedUp()) await slices.nextSlice();
        // A clear while the records were made removes the rows: writing them would undo it.
        if (clears !== clearsAtStart) return;
        const row = rows.get(id);
        if (row === undefined) {
          deletes.push(id);
          places.delete(id);
          continue;
        }
        let at = places.get(id);
        if (at === undefined) {
          at = nextPlace;
          nextPlace += 1;
          places.set(id, at);
        }
        puts.push({ id, at, text: rowText(row) });
      }
      if (tableRows.packs()) {
        await writePacked(puts, deletes, slices, clearsAtStart);
        return;
      }
      // In transactions of a bounded size with the page's turn between them: handing
      // IndexedDB a pull's thousands of rows at once would hold the page while it copies.
      for (let from = 0; from < Math.max(puts.length, deletes.length); from += WRITE_ROWS) {
        if (from > 0) await slices.nextSlice();
        if (clears !== clearsAtStart) return;
        const putting = puts.slice(from, from + WRITE_ROWS);
        const deleting = deletes.slice(from, from + WRITE_ROWS);
        if (!(await tableRows.write(table, putting, deleting))) {
          // Not stored: the next change writes these rows again with its own.
          if (clears !== clearsAtStart) return;
          for (const row of puts.slice(from)) dirtyIds.add(row.id);
          for (const id of deletes.slice(from)) dirtyIds.add(id);
          return;
        }
      }
    }).then(() => {
      writing = false;
      if (dirty) scheduleFlush();
    });
  }

  /**
   * Writes rows to a store that keeps packs: many rows as packs of PACK_ROWS, a few as
   * records of their own, one transaction each with the page's turn between them.
   */
  async function writePacked(
    puts: readonly StoredRow[],
    deletes: readonly string[],
    slices: WorkSlices,
    clearsAtStart: number,
  ): Promise<void> {
    const asPacks = puts.length >= PACK_MIN_ROWS;
    const step = asPacks ? PACK_ROWS : WRITE_ROWS;
    for (let from = 0; from < Math.max(puts.length, deletes.length); from += step) {
      if (from > 0) await slices.nextSlice();
      if (clears !== clearsAtStart) return;
      const planned = book.plan(
        puts.slice(from, from + step),
        deletes.slice(from, from + step),
        asPacks,
      );
      const { write } = planned;
      // A write of records alone is the plain one.
      const plain =
        write.packs.length === 0 && write.removals.length === 0 && write.dropPacks.length === 0;
      const stored = plain
        ? await tableRows.write(table, write.puts, write.deletes)
        : await tableRows.writePacked(table, write);
      if (clears !== clearsAtStart) return;
      if (!stored) {
        // Not stored: the next change writes these rows again with its own.
        for (const row of puts.slice(from)) dirtyIds.add(row.id);
        for (const id of deletes.slice(from)) dirtyIds.add(id);
        return;
      }
      planned.committed();
    }
  }

  function install(rows: RowMap, change: Change | null): void {
    snapshot = { rows, version: snapshot.version + 1 };
    if (!hydrated && change !== null) {
      journal.push(change);
      void hydrate();
    }
    notify();
    scheduleFlush();
  }

  /**
   * Moves a table stored whole by an earlier build into rows. The rows are written with
   * the key's removal in one transaction; until that commits the whole table stays, so
   * the next start moves it again. Gives the table's rows when they could not be moved,
   * so that this page still has them; none when there was nothing to move or it moved.
   */
  async function moveWholeTable(): Promise<LoadedRow[]> {
    const stored = await storage.read(key);
    if (stored.status === 'absent') return [];
    if (stored.status === 'failed') {
      console.warn(`[tables] Could not read the stored table ${table}`, stored.error);
      return [];
    }
    // Text that is not a table holds no rows to keep; the move removes it.
    const value = stored.status === 'parsed' ? stored.value : null;
    const rows = rowMapFrom(isRecord(value) && Array.isArray(value.rows) ? value.rows : []);
    const records: StoredRow[] = [];
    const unmoved: LoadedRow[] = [];
    const slices = startSlicedWork();
    for (const [id, row] of rows) {
      if (slices.sliceUsedUp()) await slices.nextSlice();
      unmoved.push({ id, at: records.length, row });
      records.push({ id, at: records.length, text: rowText(row) });
    }
    return (await tableRows.moveIn(table, records)) ? [] : unmoved;
  }

  /**
   * The rows of a store that keeps packs: each pack is parsed as it lands, while the next
   * is read, then the records are laid over them. A pack's entry that a later pack or a
   * record supersedes is parsed for nothing; a pack left with none current is dropped by
   * the next write.
   */
  async function readPacked(): Promise<LoadedRow[]> {
    const clearsAtStart = clears;
    // A clear meanwhile emptied the book: what is read now is being removed.
    const cleared = () => clears !== clearsAtStart;
    const current = new Map<string, LoadedRow>();
    // The slice is checked in line, as in every loop here: an await per row would cost a
    // pass through the microtask queue for each of a shop's 50,000 rows.
    const slices = startSlicedWork();
    const read = await tableRows.readAll(table, {
      packsPerRead: READ_PACKS,
      recordsPerRead: READ_PAGE_ROWS,
      async onPacks(packs) {
        if (cleared()) return;
        for (const { number, pack } of packs) {
          book.loadedPack(number, pack.ids);
          for (let index = 0; index < pack.ids.length; index += 1) {
            if (slices.sliceUsedUp()) await slices.nextSlice();
            const loaded = loadedRow({
              id: pack.ids[index],
              at: pack.ats[index],
              text: pack.texts[index],
            });
            const id = pack.ids[index];
            if (loaded !== null) current.set(loaded.id, loaded);
            else if (id !== undefined) current.delete(id);
          }
        }
      },
      async onRecords(records) {
        if (cleared()) return;
        for (const record of records) {
          if (slices.sliceUsedUp()) await slices.nextSlice();
          if ('removed' in record) {
            book.loadedRecord(record.id, true);
            current.delete(record.id);
            continue;
          }
          book.loadedRecord(record.id, false);
          const loaded = loadedRow(record);
          // This page's writes drop the records a pack supersedes, but another page's late
          // flush can leave an older record beside a newer pack: the rows' own merge rule
          // (the later `updated_at`) decides, as it would have in memory.
          const packed = loaded === null ? undefined : current.get(loaded.id);
          if (loaded !== null && packed !== undefined && packedIsNewer(packed.row, loaded.row)) {
            continue;
          }
          if (loaded !== null) current.set(loaded.id, loaded);
          // A record that cannot be read still hides the pack's older entry of its row.
          else current.delete(record.id);
        }
      },
    });
    return read ? [...current.values()] : [];
  }

  /** The stored rows, read a page at a time with the page kept running. */
  async function readRows(): Promise<LoadedRow[]> {
    if (tableRows.packs()) return readPacked();
    const found: LoadedRow[] = [];
    const slices = startSlicedWork();
    let after: string | null = null;
    for (;;) {
      const page = await tableRows.readPage(table, after, READ_PAGE_ROWS);
      if (page === null) break;
      for (const stored of page) {
        if (slices.sliceUsedUp()) await slices.nextSlice();
        const loaded = loadedRow(stored);
        if (loaded !== null) found.push(loaded);
      }
      const last = page.at(-1)?.id;
      if (page.length < READ_PAGE_ROWS || typeof last !== 'string') break;
      after = last;
    }
    return found;
  }

  async function readStored(): Promise<void> {
    const clearsAtStart = clears;
    // Cleared (or loaded by another call) meanwhile: nothing to load.
    const overtaken = () => clears !== clearsAtStart || hydrated;
    const unmoved = await moveWholeTable();
    if (overtaken()) return;
    const loaded = await readRows();
    if (overtaken()) return;
    // Rows stored as rows are newer than a whole table that is still waiting to move.
    const held = new Set(loaded.map((row) => row.id));
    for (const row of unmoved) if (!held.has(row.id)) loaded.push(row);
    loaded.sort((a, b) => a.at - b.at || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    const storedRows = new Map<string, Row>();
    for (const { id, at, row } of loaded) {
      storedRows.set(id, row);
      places.set(id, at);
      nextPlace = Math.max(nextPlace, at + 1);
    }
    const changes = journal;
    journal = [];
    hydrated = true;

    if (changes.length === 0) {
      snapshot = { rows: storedRows, version: 1 };
      if (storedRows.size > 0) notify();
      return;
    }
    // Changes that arrived first win over the stored rows, but the stored rows they did
    // not touch are kept: dropping them would lose the cached table, and its next write
    // would make the loss permanent.
    let rows: RowMap = storedRows;
    for (const change of changes) {
      rows =
        change.kind === 'backend'
          ? (mergeBackendRows(rows, change.rows) ?? rows)
          : applyLocalChange(rows, change.op, change.row);
    }
    install(rows, null);
  }

  function hydrate(): Promise<void> {
    if (hydrated) return Promise.resolve();
    hydration ??= readStored().finally(() => {
      hydration = null;
    });
    return hydration;
  }

  return {
    table,
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    hydrate,
    applyRows(rows) {
      if (rows === null || rows === undefined || rows.length === 0) return false;
      const present = snapshot.rows;
      const next = mergeBackendRows(present, rows);
      if (next === null) return false;
      for (const candidate of rows) {
        const id = rowId(candidate);
        if (id !== null && next.get(id) !== present.get(id)) dirtyIds.add(id);
      }
      install(next, { kind: 'backend', rows });
      return true;
    },
    applyLocal(op, row) {
      const id = rowId(row);
      if (id !== null) dirtyIds.add(id);
      install(applyLocalChange(snapshot.rows, op, row), { kind: 'local', op, row });
    },
    async flushNow() {
      if (!hydrated) await hydrate();
      // A write that ran while the rows changed leaves them dirty: write again until not.
      while (writing || dirty) {
        if (!writing) {
          cancelTimer(flushTimer);
          flushTimer = null;
          flush();
        }
        await lastFlush;
      }
    },
    clear() {
      cancelTimer(flushTimer);
      flushTimer = null;
      dirty = false;
      dirtyIds = new Set();
      places.clear();
      nextPlace = 0;
      book.clear();
      clears += 1;
      // The stored rows are being removed, so there is nothing left to load.
      hydrated = true;
      journal = [];
      snapshot = { rows: new Map(), version: snapshot.version + 1 };
      notify();
      return persist(() => tableRows.clear(table));
    },
  };
}
