/**
 * The till branch: the location whose stock a sale on this device comes out of, and
 * the branches the seller may choose from. The choice is saved on the device; the list
 * comes from the backend when the till opens, and the saved choice stands in offline.
 */
import { create } from 'zustand';
import { sellerAPI } from '../../core/api';
import { readLocal, removeLocal, writeLocal } from '../../core/platform/localStore';
import type { TillBranch } from './saleOrder';
import {
  parseSavedBranch,
  parseTillBranches,
  reconcileTillBranch,
  TILL_BRANCH_KEY,
} from './tillBranch';

interface TillBranchState {
  branch: TillBranch | null;
  branches: readonly TillBranch[];
}

export const useTillBranchStore = create<TillBranchState>()(() => ({
  branch: null,
  branches: [],
}));

export const useTillBranch = () => useTillBranchStore((state) => state.branch);
export const useTillBranches = () => useTillBranchStore((state) => state.branches);

/** The branch a sale recorded now belongs to. */
export function currentTillBranch(): TillBranch | null {
  return useTillBranchStore.getState().branch;
}

function saveBranch(branch: TillBranch | null): void {
  if (branch === null) removeLocal(TILL_BRANCH_KEY);
  else writeLocal(TILL_BRANCH_KEY, JSON.stringify({ id: branch.id, name: branch.name }));
}

/** The cashier picks the branch this device sells from. */
export function chooseTillBranch(branch: TillBranch): void {
  useTillBranchStore.setState({ branch });
  saveBranch(branch);
}

/**
 * As the till opens: the saved choice at once, then the backend's list, with the choice
 * reconciled against it. Without an answer the saved choice stays.
 */
export async function loadTillBranch(): Promise<void> {
  const saved = parseSavedBranch(readLocal(TILL_BRANCH_KEY));
  useTillBranchStore.setState({ branch: saved });
  let branches: TillBranch[] | null;
  try {
    branches = parseTillBranches((await sellerAPI.getLocations()).data);
  } catch {
    return;
  }
  if (branches === null) return;
  // The cashier may have chosen while the list was on its way.
  const chosen = useTillBranchStore.getState().branch;
  const branch = reconcileTillBranch(chosen, branches);
  useTillBranchStore.setState({ branch, branches });
  saveBranch(branch);
}
