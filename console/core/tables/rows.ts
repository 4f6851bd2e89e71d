/**
 * Rows of the sync tables and the two ways they change: merging what the backend sent
 * and applying a change made on this device. Pure functions over row maps, shared by
 * the table store and by hydration's replay of changes that arrived during the read.
 */
import { isRecord, type JsonObject } from '../json';

/** A backend-owned JSON record identified by a non-empty `_id`. */
export type Row = Readonly<JsonObject>;
export type RowMap = ReadonlyMap<string, Row>;

export function rowId(row: unknown): string | null {
  if (!isRecord(row)) return null;
  const id = row._id;
  return typeof id === 'string' && id !== '' ? id : null;
}

function textOf(row: Row, field: string): string | null {
  const value = row[field];
  return typeof value === 'string' ? value : null;
}

function isTombstone(row: Row): boolean {
  const deletedAt = row.deleted_at;
  return deletedAt !== undefined && deletedAt !== null && deletedAt !== '' && deletedAt !== false;
}

/**
 * Merges backend rows by `updated_at` (compared as text): a tombstone removes its row;
 * otherwise the incoming row replaces the present one unless it is older. Returns the
 * new map, or null when nothing changed.
 */
export function mergeBackendRows(
  rows: RowMap,
  incoming: readonly unknown[],
): Map<string, Row> | null {
  let next: Map<string, Row> | null = null;
  for (const candidate of incoming) {
    const id = rowId(candidate);
    if (id === null) continue;
    const row = candidate as Row;
    const current: RowMap = next ?? rows;
    if (isTombstone(row)) {
      if (current.has(id)) {
        next ??= new Map(rows);
        next.delete(id);
      }
      continue;
    }
    const present = current.get(id);
    const presentTime = present === undefined ? null : textOf(present, 'updated_at');
    if (presentTime === null || (textOf(row, 'updated_at') ?? '') >= presentTime) {
      next ??= new Map(rows);
      next.set(id, row);
    }
  }
  return next;
}

/**
 * Applies a local change: "delete" removes the row, anything else lays the given fields
 * over the present row (a field replaces that field's whole value).
 */
export function applyLocalChange(rows: RowMap, op: string, row: Row): Map<string, Row> {
  const next = new Map(rows);
  const id = rowId(row);
  if (id === null) return next;
  if (op === 'delete') {
    next.delete(id);
  } else {
    next.set(id, { ...next.get(id), ...row });
  }
  return next;
}

/** Builds a map from stored rows; rows without an `_id` are skipped, later ones win. */
export function rowMapFrom(stored: readonly unknown[]): Map<string, Row> {
  const map = new Map<string, Row>();
  for (const candidate of stored) {
    const id = rowId(candidate);
    if (id !== null) map.set(id, candidate as Row);
  }
  return map;
}

/** Whether two parsed JSON values are equal (objects compared field by field). */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((item, index) => sameJson(item, b[index]));
  }
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  return keys.every((key) => Object.hasOwn(right, key) && sameJson(left[key], right[key]));
}

/** Whether laying `fields` over `row` (as a local change does) would leave it as it is. */
export function rowHasFields(row: Row, fields: Row): boolean {
  return Object.keys(fields).every(
    (key) => Object.hasOwn(row, key) && sameJson(row[key], fields[key]),
  );
}
