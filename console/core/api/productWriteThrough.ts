/**
 * Keeps the cached `products` table in step with every product saved through the
 * backend, so the till sells from what the seller just saved even before the next pull.
 */
import { isRecord, nonEmptyText, type JsonObject } from '../json';
import { getTableStore } from '../tables/syncTables';

export interface ProductWrite {
  op: 'create' | 'update' | 'delete';
  /** The product id; absent for a create. */
  id?: string;
  /** The response body of the save. */
  body: unknown;
  /** The body that was sent (update only). */
  patch?: Readonly<JsonObject>;
  /** Reads the product back from the backend; yields the response body. */
  readBack: (id: string) => Promise<unknown>;
  /** Whether the save still belongs to the session that is signed in now. */
  isCurrentSession: () => Promise<boolean>;
}

export type PublishProductWrite = (write: ProductWrite) => Promise<void>;

function asProduct(value: unknown): JsonObject | null {
  return isRecord(value) && nonEmptyText(value._id) !== null ? value : null;
}

async function refreshInBackground(write: ProductWrite, id: string): Promise<void> {
  const products = getTableStore('products');
  const remembered = products.getSnapshot().rows.get(id);
  try {
    const body = await write.readBack(id);
    if (!(await write.isCurrentSession())) return;
    // A local change made after the save is newer than what the backend had then.
    if (products.getSnapshot().rows.get(id) !== remembered) return;
    const product = asProduct(isRecord(body) && isRecord(body.product) ? body.product : body);
    if (product?._id !== id) {
      throw new Error('Product read-back returned an invalid product');
    }
    products.applyLocal('upsert', product);
  } catch (error) {
    console.warn('[sync/products] Could not refresh the saved product', error);
  }
}

/**
 * Applies a saved product to the cache. Rejects when the answer cannot be placed
 * (no id), so the saving screen reports the save as failed.
 */
export const publishProductWrite: PublishProductWrite = async (write) => {
  if (!(await write.isCurrentSession())) return;
  const products = getTableStore('products');
  if (write.op === 'delete') {
    if (write.id === undefined || write.id === '')
      throw new Error('A deleted product requires an ID');
    products.applyLocal('delete', { _id: write.id });
    return;
  }
  const product = asProduct(write.body);
  const id = nonEmptyText(product?._id) ?? nonEmptyText(write.id);
  if (id === null) throw new Error('Saved product response is missing its ID');
  products.applyLocal('upsert', {
    ...products.getSnapshot().rows.get(id),
    ...write.patch,
    ...product,
    _id: id,
  });
  if (product === null) void refreshInBackground(write, id);
};
