/**
 * Where each stored row of one table is, when the store keeps packs (see tableRowStore.ts):
 * in a pack, in a record of its own, or marked removed. A write is planned from it (which
 * records a pack supersedes, which removals need a mark, which packs hold nothing current
 * any more) and the book is brought up to date only once that write has committed, so a
 * failed write leaves it describing what is stored.
 */
import type { PackedWrite, StoredRow } from '../platform/tableRowStore';

/** Rows per pack: one pack's copy on the page stays well under a frame. */
export const PACK_ROWS = 500;
/** A write of fewer rows stores each as a record of its own: a sale costs its own row. */
export const PACK_MIN_ROWS = 100;

export interface PlannedWrite {
  readonly write: PackedWrite;
  /** Notes the write as stored; call only once it has committed. */
  readonly committed: () => void;
}

export interface PackBook {
  /** A stored pack, as loading finds it (in number order). */
  loadedPack(number: number, ids: readonly string[]): void;
  /** A stored record of the row (a removal mark when `removed`), after every pack. */
  loadedRecord(id: string, removed: boolean): void;
  /** Plans one transaction: `puts` as a pack of its own when `asPack`, else as records. */
  plan(puts: readonly StoredRow[], deletes: readonly string[], asPack: boolean): PlannedWrite;
  /** Everything was removed from storage. */
  clear(): void;
}

export function createPackBook(): PackBook {
  // The pack holding each row's current text (absent: a record, or not stored).
  const home = new Map<string, number>();
  // Current rows of each stored pack, and the ids each holds an entry for.
  const live = new Map<number, number>();
  const packIds = new Map<number, readonly string[]>();
  // How many stored packs hold an entry of the row: a removal must then leave a mark.
  const entries = new Map<string, number>();
  // Rows with a record of their own: false for a row record, true for a removal mark.
  const records = new Map<string, boolean>();
  let lastNumber = 0;

  function leaveHome(id: string, counts: Map<number, number>): void {
    const number = home.get(id);
    if (number !== undefined) counts.set(number, (counts.get(number) ?? 0) - 1);
  }

  function nextNumber(): number {
    // Numbers follow the clock, so that a pack another page of this browser writes later
    // also sorts later; never below a number already seen.
    lastNumber = Math.max(lastNumber + 1, Date.now() * 1024);
    return lastNumber;
  }

  return {
    loadedPack(number, ids) {
      lastNumber = Math.max(lastNumber, number);
      packIds.set(number, ids);
      live.set(number, (live.get(number) ?? 0) + ids.length);
      for (const id of ids) {
        entries.set(id, (entries.get(id) ?? 0) + 1);
        leaveHome(id, live);
        home.set(id, number);
      }
    },
    loadedRecord(id, removed) {
      records.set(id, removed);
      leaveHome(id, live);
      home.delete(id);
    },
    plan(puts, deletes, asPack) {
      const number = asPack && puts.length > 0 ? nextNumber() : null;
      const counts = new Map(live);
      const recordDeletes: string[] = [];
      const removals: string[] = [];
      for (const { id } of puts) {
        leaveHome(id, counts);
        if (number !== null && records.has(id)) recordDeletes.push(id);
      }
      for (const id of deletes) {
        leaveHome(id, counts);
        if ((entries.get(id) ?? 0) > 0) removals.push(id);
        else recordDeletes.push(id);
      }
      if (number !== null) counts.set(number, puts.length);
      const dropPacks = [...counts].filter(([, count]) => count <= 0).map(([n]) => n);
      // A removal mark whose last pack entry goes with a dropped pack marks nothing.
      const dropped = new Map<string, number>();
      for (const n of dropPacks) {
        for (const id of packIds.get(n) ?? []) dropped.set(id, (dropped.get(id) ?? 0) + 1);
      }
      const removing = new Set(removals);
      for (const [id, count] of dropped) {
        if ((entries.get(id) ?? 0) - count > 0) continue;
        if (removing.delete(id)) recordDeletes.push(id);
        else if (records.get(id) === true) recordDeletes.push(id);
      }
      const pack =
        number === null
          ? []
          : [
              {
                number,
                pack: {
                  ids: puts.map((row) => row.id),
                  ats: puts.map((row) => row.at),
                  texts: puts.map((row) => row.text),
                },
              },
            ];
      const write: PackedWrite = {
        packs: pack,
        puts: number === null ? puts : [],
        deletes: recordDeletes,
        removals: [...removing],
        dropPacks,
      };
      return {
        write,
        committed() {
          for (const [n, count] of counts) {
            if (count > 0) live.set(n, count);
          }
          for (const n of dropPacks) {
            for (const id of packIds.get(n) ?? []) {
              const left = (entries.get(id) ?? 0) - 1;
              if (left > 0) entries.set(id, left);
              else entries.delete(id);
            }
            live.delete(n);
            packIds.delete(n);
          }
          for (const id of write.deletes) records.delete(id);
          for (const id of write.removals) {
            records.set(id, true);
            home.delete(id);
          }
          for (const id of deletes) home.delete(id);
          if (number !== null) {
            packIds.set(number, pack[0]?.pack.ids ?? []);
            for (const { id } of puts) {
              home.set(id, number);
              entries.set(id, (entries.get(id) ?? 0) + 1);
            }
          } else {
            for (const { id } of puts) {
              home.delete(id);
              records.set(id, false);
            }
          }
        },
      };
    },
    clear() {
      home.clear();
      live.clear();
      packIds.clear();
      entries.clear();
      records.clear();
    },
  };
}
