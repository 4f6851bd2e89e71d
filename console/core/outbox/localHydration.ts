/**
 * Loading of the local data at start: the stored sync tables and the stored outbox, then
 * every queued change laid over its table.
 *
 * The outbox is written the moment a change is queued, its table only by the debounced
 * flush. A till killed in between starts again with a sale in the outbox that its
 * `orders` table does not hold, and offline the next pull that would bring it may be
 * hours away; laying the queue over the tables shows it again at once.
 */
import { rowHasFields, rowId } from '../tables/rows';
import { getTableStore, hydrateAll, SYNC_TABLES, type SyncTableName } from '../tables/syncTables';
import { hydrateOutbox, isOutboxLoaded, outboxSnapshot, subscribeOutbox } from './outbox';

let hydration: Promise<void> | null = null;

/**
 * Applies each queued change that its table does not already show, so a table that
 * already holds the rows is neither changed nor written again.
 */
function layQueueOverTables(): void {
  for (const entry of outboxSnapshot()) {
    const id = rowId(entry.row);
    if (id === null) continue;
    const table = getTableStore(entry.table);
    const present = table.getSnapshot().rows.get(id);
    const shown =
      entry.op === 'delete'
        ? present === undefined
        : present !== undefined && rowHasFields(present, entry.row);
    if (!shown) table.applyLocal(entry.op, entry.row);
  }
}

/** Lays the queue over the tables once the outbox has been read, however late. */
function layQueueOnceLoaded(): void {
  if (isOutboxLoaded()) {
    layQueueOverTables();
    return;
  }
  const unsubscribe = subscribeOutbox(() => {
    if (!isOutboxLoaded()) return;
    unsubscribe();
    layQueueOverTables();
  });
}

/**
 * Loads the stored tables and outbox and lays the queued changes over the tables, once
 * per page life; every caller shares the one run, which loads the first caller's table
 * `first` before the others. Resolves when the tables are loaded
 * and the outbox is loaded or, when storage could not be read, left to load later.
 */
export function hydrateLocalData(first?: SyncTableName): Promise<void> {
  hydration ??= Promise.all([hydrateAll(first), hydrateOutbox()]).then(layQueueOnceLoaded);
  return hydration;
}

/**
 * Whether the tables hold nothing that a pull brought: no rows at all, or only the rows
 * of queued changes. A pull time kept over such a cache would only fetch later changes.
 */
export function cacheHoldsOnlyQueuedRows(): boolean {
  const queued = new Map<SyncTableName, Set<string>>();
  for (const entry of outboxSnapshot()) {
    const id = rowId(entry.row);
    if (id === null) continue;
    const ids = queued.get(entry.table) ?? new Set<string>();
    ids.add(id);
    queued.set(entry.table, ids);
  }
  return SYNC_TABLES.every((name) => {
    const ids = queued.get(name);
    for (const id of getTableStore(name).getSnapshot().rows.keys()) {
      if (ids?.has(id) !== true) return false;
    }
    return true;
  });
}
