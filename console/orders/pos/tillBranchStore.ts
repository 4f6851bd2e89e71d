/**
 * The till branch: the location whose stock a sale on this device comes out of, and
 * the branches the seller may choose from.
 */
import { create } from 'zustand';
import type { TillBranch } from './saleOrder';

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
