/** The till's collection chips: read from `collectionAPI.list` or from the saved copy. */
import { isRecord, nonEmptyText } from '../../core/json';

export interface TillCollection {
  _id: string;
  title: string;
}

export const collectionsKey = (sellerId: string) => `pos_collections.${sellerId}`;

/** The answer is an array, or has `collections` or `data`; entries without an id are dropped. */
export function parseTillCollections(body: unknown): TillCollection[] | null {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.collections)
      ? (body.collections as unknown[])
      : isRecord(body) && Array.isArray(body.data)
        ? (body.data as unknown[])
        : null;
  if (list === null) return null;
  const collections: TillCollection[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    const id = nonEmptyText(entry._id);
    if (id === null) continue;
    collections.push({
      _id: id,
      title: nonEmptyText(entry.title) ?? nonEmptyText(entry.name) ?? 'Untitled',
    });
  }
  return collections;
}
