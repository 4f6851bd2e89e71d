/**
 * Tools pinned to the sidebar, kept on this device under `pinned_tools` (a JSON list of
 * slugs). They survive sign-out: they describe the till, not the account.
 */
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { parseJson } from '../json';
import { readLocal, writeLocal } from '../platform/localStore';

export const PINNED_TOOLS_KEY = 'pinned_tools';
export const DEFAULT_PINNED_TOOLS: readonly string[] = ['order-printer'];

export interface TextStorage {
  read(key: string): string | null;
  write(key: string, value: string): boolean;
}

export interface PinnedToolsState {
  pinnedSlugs: readonly string[];
  /** Loads the stored list once; a stored value that is not a list is ignored. */
  hydrate: () => void;
  pin: (slug: string) => void;
  unpin: (slug: string) => void;
  togglePin: (slug: string) => void;
  isPinned: (slug: string) => boolean;
}

/** The stored slugs when the text is a JSON list (non-text members dropped), else null. */
export function parsePinnedTools(text: string | null): string[] | null {
  if (text === null) return null;
  const value = parseJson(text);
  if (!Array.isArray(value)) return null;
  return [...new Set(value.filter((slug): slug is string => typeof slug === 'string'))];
}

export function createPinnedToolsStore(
  storage: TextStorage,
): UseBoundStore<StoreApi<PinnedToolsState>> {
  let hydrated = false;
  return create<PinnedToolsState>()((set, get) => {
    const store = (pinnedSlugs: readonly string[]) => {
      hydrated = true;
      set({ pinnedSlugs });
      if (!storage.write(PINNED_TOOLS_KEY, JSON.stringify(pinnedSlugs))) {
        console.warn('[frame] Could not store the pinned tools');
      }
    };
    return {
      pinnedSlugs: DEFAULT_PINNED_TOOLS,
      hydrate() {
        if (hydrated) return;
        hydrated = true;
        const stored = parsePinnedTools(storage.read(PINNED_TOOLS_KEY));
        if (stored !== null) set({ pinnedSlugs: stored });
      },
      pin(slug) {
        get().hydrate();
        const { pinnedSlugs } = get();
        if (!pinnedSlugs.includes(slug)) store([...pinnedSlugs, slug]);
      },
      unpin(slug) {
        get().hydrate();
        const { pinnedSlugs } = get();
        if (pinnedSlugs.includes(slug)) store(pinnedSlugs.filter((pinned) => pinned !== slug));
      },
      togglePin(slug) {
        if (get().isPinned(slug)) get().unpin(slug);
        else get().pin(slug);
      },
      isPinned(slug) {
        return get().pinnedSlugs.includes(slug);
      },
    };
  });
}

export const usePinnedToolsStore = createPinnedToolsStore({ read: readLocal, write: writeLocal });
// Read before the first render, so the sidebar never flashes the default list.
usePinnedToolsStore.getState().hydrate();

export const usePinnedSlugs = () => usePinnedToolsStore((state) => state.pinnedSlugs);
