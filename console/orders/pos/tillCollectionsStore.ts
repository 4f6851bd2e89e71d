/** The collections offered as chips at the till, per seller, with the saved copy as fallback. */
import { create } from 'zustand';
import { collectionAPI } from '../../core/api';
import { readLocal, writeLocal } from '../../core/platform/localStore';
import { collectionsKey, parseTillCollections, type TillCollection } from './tillCollections';

interface TillCollectionsState {
  sellerId: string | null;
  collections: TillCollection[];
}

export const useTillCollectionsStore = create<TillCollectionsState>()(() => ({
  sellerId: null,
  collections: [],
}));

function savedCollections(sellerId: string): TillCollection[] {
  const text = readLocal(collectionsKey(sellerId));
  if (text === null) return [];
  try {
    return parseTillCollections(JSON.parse(text)) ?? [];
  } catch {
    return [];
  }
}

/** Shows the saved list at once, then the backend's when it answers. */
export async function loadTillCollections(sellerId: string): Promise<void> {
  useTillCollectionsStore.setState({ sellerId, collections: savedCollections(sellerId) });
  try {
    const answer = await collectionAPI.list({ limit: 100 });
    const collections = parseTillCollections(answer.data);
    if (collections === null || useTillCollectionsStore.getState().sellerId !== sellerId) return;
    useTillCollectionsStore.setState({ collections });
    writeLocal(collectionsKey(sellerId), JSON.stringify(collections));
  } catch {
    // Offline or refused: the saved list stays.
  }
}

export const useTillCollections = () => useTillCollectionsStore((state) => state.collections);
