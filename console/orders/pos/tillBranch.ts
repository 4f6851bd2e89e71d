/**
 * The till branch rules: which locations the till may record sales at, and how the saved
 * choice is kept in step with the list the backend last gave.
 */
import { isRecord, nonEmptyText } from '../../core/json';
import type { TillBranch } from './saleOrder';

export const TILL_BRANCH_KEY = 'pos.till_location';

/**
 * The branches in a `sellerAPI.getLocations` answer (an array, or one under `locations`
 * or `data`): active locations with an id and a name. Null when the answer is no list.
 */
export function parseTillBranches(body: unknown): TillBranch[] | null {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.locations)
      ? (body.locations as unknown[])
      : isRecord(body) && Array.isArray(body.data)
        ? (body.data as unknown[])
        : null;
  if (list === null) return null;
  const branches: TillBranch[] = [];
  for (const entry of list) {
    if (!isRecord(entry) || entry.active === false) continue;
    const id = nonEmptyText(entry._id);
    const name = nonEmptyText(entry.name);
    if (id !== null && name !== null) branches.push({ id, name });
  }
  return branches;
}

/** The saved choice, or null when nothing readable is saved. */
export function parseSavedBranch(text: string | null): TillBranch | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value)) return null;
  const id = nonEmptyText(value.id);
  const name = nonEmptyText(value.name);
  return id === null || name === null ? null : { id, name };
}

/**
 * The choice after a fresh list: cleared without branches; a branch that is gone gives way
 * to the only one left (or to none); with no choice a single branch is chosen; a renamed
 * branch takes its new name.
 */
export function reconcileTillBranch(
  chosen: TillBranch | null,
  branches: readonly TillBranch[],
): TillBranch | null {
  if (branches.length === 0) return null;
  const only = branches.length === 1 ? (branches[0] ?? null) : null;
  if (chosen === null) return only;
  const listed = branches.find((branch) => branch.id === chosen.id);
  if (listed === undefined) return only;
  return listed.name === chosen.name ? chosen : { id: listed.id, name: listed.name };
}
