import { useMemo, useSyncExternalStore } from 'react';
import { sortNewestUpdatedFirst } from './queries';
import { hydrateLocalData } from '../outbox/localHydration';
import { getTableStore, type SyncTableName } from './syncTables';
import type { Row } from './rows';

let hydrationStarted = false;

function startHydrationOnce(first: SyncTableName): void {
  if (hydrationStarted) return;
  hydrationStarted = true;
  // With the outbox, so a queued sale whose table write was cut short is shown too; the
  // table of the first screen to ask is loaded first.
  void hydrateLocalData(first);
}

/**
 * The rows of a sync table for a screen: `select(rows)` when a selector is given, else
 * the rows newest first by `updated_at`. Recomputed only when the row map or the
 * selector changes, so pass a stable selector.
 */
export function useSyncedTable(name: SyncTableName): Row[];
export function useSyncedTable<T>(name: SyncTableName, select: (rows: Row[]) => T): T;
export function useSyncedTable<T>(name: SyncTableName, select?: (rows: Row[]) => T): T | Row[] {
  startHydrationOnce(name);
  const store = getTableStore(name);
  const snapshot = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.getSnapshot(),
    () => store.getSnapshot(),
  );
  const rows = snapshot.rows;
  return useMemo(
    () =>
      select === undefined ? sortNewestUpdatedFirst(rows.values()) : select([...rows.values()]),
    [rows, select],
  );
}
