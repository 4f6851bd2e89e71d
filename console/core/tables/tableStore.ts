/**
 * One sync table: an in-memory map of rows published as immutable snapshots, persisted
 * to sync storage with a debounced write.
 *
 * A write stores the whole table, so it must neither block the page nor pile up: the
 * text is made from per-row texts kept between writes, in slices that let the page run,
 * and a table has at most one write in progress; changes made meanwhile are written
 * together by one further write after it.
 */
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';
import { KEYS, storage } from '../storage/syncStorage';
import { isRecord } from '../json';
import { applyLocalChange, mergeBackendRows, rowMapFrom, type Row, type RowMap } from './rows';
import { tableTextParts } from './tableText';
import { startSlicedWork } from './workSlices';

export const FLUSH_DELAY_MS = 200;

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
  /** Empties the table and removes its stored key. */
  clear(): Promise<void>;
}

type Change =
  { kind: 'backend'; rows: readonly unknown[] } | { kind: 'local'; op: string; row: Row };

export function createTableStore(table: string): TableStore {
  const key = KEYS.table(table);
  let snapshot: TableSnapshot = { rows: new Map(), version: 0 };
  const listeners = new Set<() => void>();
  let dirty = false;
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

  /** Writes the rows as they are now; changes made while it runs get a write after it. */
  function flush(): void {
    flushTimer = null;
    if (!dirty || writing) return;
    dirty = false;
    writing = true;
    const rows = snapshot.rows;
    const clearsAtStart = clears;
    lastFlush = persist(async () => {
      const parts = await tableTextParts(rows.values(), startSlicedWork());
      // A clear while the text was made removes the key: writing it back would undo that.
      if (clears !== clearsAtStart) return;
      await storage.setParts(key, parts);
    }).then(() => {
      writing = false;
      if (dirty) scheduleFlush();
    });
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

  async function readStored(): Promise<void> {
    const clearsAtStart = clears;
    const stored = await storage.get(key);
    if (clears !== clearsAtStart || hydrated) return; // Cleared meanwhile: nothing to load.
    const storedRows = isRecord(stored) && Array.isArray(stored.rows) ? stored.rows : null;
    const changes = journal;
    journal = [];
    hydrated = true;

    if (changes.length === 0) {
      if (storedRows === null) {
        snapshot = { rows: new Map(), version: 1 };
      } else {
        snapshot = { rows: rowMapFrom(storedRows), version: 1 };
        notify();
      }
      return;
    }
    // Changes that arrived first win over the stored rows, but the stored rows they did
    // not touch are kept: dropping them would lose the cached table, and its next write
    // would make the loss permanent.
    let rows: RowMap = rowMapFrom(storedRows ?? []);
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
      const next = mergeBackendRows(snapshot.rows, rows);
      if (next === null) return false;
      install(next, { kind: 'backend', rows });
      return true;
    },
    applyLocal(op, row) {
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
      clears += 1;
      // The stored rows are being removed, so there is nothing left to load.
      hydrated = true;
      journal = [];
      snapshot = { rows: new Map(), version: snapshot.version + 1 };
      notify();
      return persist(() => storage.remove(key));
    },
  };
}
