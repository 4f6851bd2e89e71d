/** The fixed set of sync tables and the operations that span all of them. */
import { createTableStore, type TableStore } from './tableStore';
import type { Row } from './rows';

export const SYNC_TABLES = [
  'products',
  'orders',
  'customers',
  'staff',
  'suppliers',
  'purchase_orders',
  'segments',
] as const;

export type SyncTableName = (typeof SYNC_TABLES)[number];

export function isSyncTable(name: unknown): name is SyncTableName {
  return typeof name === 'string' && (SYNC_TABLES as readonly string[]).includes(name);
}

const stores = new Map<SyncTableName, TableStore>(
  SYNC_TABLES.map((name) => [name, createTableStore(name)]),
);

let cacheGeneration = 0;

export function getTableStore(name: SyncTableName): TableStore {
  const store = stores.get(name);
  if (store === undefined) throw new Error(`Unknown sync table: ${name}`);
  return store;
}

/** Loads every table's stored rows; resolves when all are loaded. */
/**
 * Loads every stored table. `first`, the table the opening screen shows (the till's
 * products), loads alone before the others: loaded side by side, their slices share the
 * page and the products of a shop that also holds a year of orders arrive last.
 */
export async function hydrateAll(first?: SyncTableName): Promise<void> {
  if (first !== undefined) await getTableStore(first).hydrate();
  await Promise.all(SYNC_TABLES.map((name) => getTableStore(name).hydrate()));
}

/**
 * Empties every table. The generation moves first, so a request that noted the old one
 * sees the change before any of its answers can land in the emptied tables.
 */
export async function clearAllTables(): Promise<void> {
  cacheGeneration += 1;
  await Promise.all(SYNC_TABLES.map((name) => getTableStore(name).clear()));
}

export function readTable(name: SyncTableName): Row[] {
  return [...getTableStore(name).getSnapshot().rows.values()];
}

export function getCacheGeneration(): number {
  return cacheGeneration;
}
