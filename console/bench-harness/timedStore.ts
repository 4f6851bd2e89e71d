/**
 * A key/value store laid over another that notes when each write was handed over and
 * when it completed, so the figures can split a table flush into its parts and wait
 * until every debounced write has landed before the next measurement.
 */
import type { KeyValueStore } from '../core/platform/keyValueStore';
import type { TableRowStore } from '../core/platform/tableRowStore';

/** The key a timed write of outbox entries is recorded under. */
export const OUTBOX_WRITE_KEY = 'outbox entries';

/** The key a timed write of a table's rows is recorded under. */
export function rowsWriteKey(table: string): string {
  return `rows of ${table}`;
}

export interface WriteRecord {
  /** The key written, or `rowsWriteKey(table)` for a write of a table's rows. */
  readonly key: string;
  readonly chars: number;
  /** performance.now() when the store was asked to write (the text was ready). */
  readonly calledAt: number;
  /** performance.now() when the write completed; null while it runs. */
  doneAt: number | null;
}

export interface TimedStore extends KeyValueStore {
  readonly writes: readonly WriteRecord[];
  /** Resolves once no write is running and none started or ended for `quietMs`. */
  settled(quietMs: number): Promise<void>;
}

function pause(ms: number): Promise<void> {
  return new Promise((resolve) => {
    window.setTimeout(resolve, ms);
  });
}

export function createTimedStore(inner: KeyValueStore): TimedStore {
  const writes: WriteRecord[] = [];
  let running = 0;
  let lastActivity = performance.now();

  async function track<T>(work: () => Promise<T>): Promise<T> {
    running += 1;
    lastActivity = performance.now();
    try {
      return await work();
    } finally {
      running -= 1;
      lastActivity = performance.now();
    }
  }

  function timed(key: string, chars: number, write: () => Promise<void>): Promise<void> {
    const record: WriteRecord = { key, chars, calledAt: performance.now(), doneAt: null };
    writes.push(record);
    return track(async () => {
      await write();
      record.doneAt = performance.now();
    });
  }

  /** The packed reads and writes of `inner`, when it has them, timed like the others. */
  function packedRows(): Pick<TableRowStore, 'writePacked' | 'readAll'> {
    const rows = inner.rows;
    if (rows.writePacked === undefined || rows.readAll === undefined) return {};
    return {
      readAll: (table, parts) => rows.readAll?.(table, parts) ?? Promise.resolve(),
      writePacked(table, write) {
        let chars = 0;
        for (const row of write.puts) chars += row.text.length;
        for (const { pack } of write.packs) for (const text of pack.texts) chars += text.length;
        return timed(rowsWriteKey(table), chars, () =>
          rows.writePacked === undefined ? Promise.resolve() : rows.writePacked(table, write),
        );
      },
    };
  }

  return {
    writes,
    get: (key) => inner.get(key),
    set: (key, value, options) => timed(key, value.length, () => inner.set(key, value, options)),
    setParts(key, parts, options) {
      let chars = 0;
      for (const part of parts) chars += part.length;
      return timed(key, chars, () =>
        inner.setParts === undefined
          ? inner.set(key, parts.join(''), options)
          : inner.setParts(key, parts, options),
      );
    },
    remove: (key) => track(() => inner.remove(key)),
    rows: {
      readPage: (table, afterId, limit) => inner.rows.readPage(table, afterId, limit),
      write(table, puts, deletes) {
        let chars = 0;
        for (const row of puts) chars += row.text.length;
        return timed(rowsWriteKey(table), chars, () => inner.rows.write(table, puts, deletes));
      },
      moveIn: (table, legacyKey, rows) => track(() => inner.rows.moveIn(table, legacyKey, rows)),
      clear: (table, legacyKey) => track(() => inner.rows.clear(table, legacyKey)),
      ...packedRows(),
    },
    outbox: {
      readAll: () => inner.outbox.readAll(),
      write(puts, deletes) {
        let chars = 0;
        for (const entry of puts) chars += entry.text.length;
        return timed(OUTBOX_WRITE_KEY, chars, () => inner.outbox.write(puts, deletes));
      },
      moveIn: (legacyKey, entries, aside) =>
        track(() => inner.outbox.moveIn(legacyKey, entries, aside)),
      setAside: (aside, keys) => track(() => inner.outbox.setAside(aside, keys)),
      clear: (legacyKey) => track(() => inner.outbox.clear(legacyKey)),
    },
    async settled(quietMs) {
      for (;;) {
        await pause(quietMs);
        if (running === 0 && performance.now() - lastActivity >= quietMs) return;
      }
    },
  };
}
