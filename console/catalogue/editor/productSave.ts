/**
 * The editor's requests: loading a product (the cached table when the backend cannot be
 * reached), uploading its new images, and saving it through the backend or, when the
 * backend cannot be reached, through the outbox.
 */
import { apiErrorText, productAPI, storageAPI } from '../../core/api';
import { isRecord, type JsonObject } from '../../core/json';
import { isNetworkError, saveProductEditOffline } from '../../core/outbox/offlineEdits';
import { readTable } from '../../core/tables/syncTables';
import type { CategoryNode } from '../productRecord';
import {
  baselineAfterOffline,
  createBody,
  offlineEdits,
  updateBody,
  type ImageEntry,
  type ProductForm,
} from './productForm';

/** The product of a `productAPI.get` answer: `product`, else the body itself. */
function productOf(body: unknown): JsonObject | null {
  const product = isRecord(body) && isRecord(body.product) ? body.product : body;
  return isRecord(product) && typeof product._id === 'string' ? product : null;
}

export async function loadProduct(id: string): Promise<JsonObject> {
  let body: unknown;
  try {
    body = (await productAPI.get(id)).data;
  } catch (error) {
    if (!isNetworkError(error)) {
      throw new Error(apiErrorText(error, 'Failed to load product'), { cause: error });
    }
    // Offline: the copy in the cached table, as the product list shows it.
    const cached = readTable('products').find((row) => row._id === id);
    if (cached === undefined) throw new Error('Failed to load product', { cause: error });
    return cached;
  }
  const product = productOf(body);
  if (product === null) throw new Error('Product not found');
  return product;
}

export interface UploadResult {
  images: ImageEntry[];
  /** Image objects of the uploaded images in form order: what the product saves. */
  uploaded: JsonObject[];
}

/**
 * Uploads the images not uploaded yet, one after the other. An image that meets a
 * network error stays in the list, not uploaded, for the next save; `onProgress` shows
 * each change as it happens. Other failures end the save (thrown); with `strict`, so do
 * network errors (a new product needs the backend anyway).
 */
export async function uploadImages(
  images: readonly ImageEntry[],
  onProgress: (images: ImageEntry[]) => void,
  strict = false,
): Promise<UploadResult> {
  const current = [...images];
  for (let index = 0; index < current.length; index += 1) {
    const image = current[index];
    if (image === undefined || image.uploaded || image.file === null) continue;
    current[index] = { ...image, uploading: true };
    onProgress([...current]);
    try {
      const form = new FormData();
      form.append('file', image.file, 'product-image.jpg');
      const { data } = await storageAPI.upload(form);
      const media = isRecord(data) && isRecord(data.media) ? data.media : data;
      if (!isRecord(media)) throw new Error('The upload gave no image');
      current[index] = { ...image, uploading: false, uploaded: true, media };
    } catch (error) {
      current[index] = { ...image, uploading: false };
      onProgress([...current]);
      if (strict || !isNetworkError(error)) throw error;
      continue;
    }
    onProgress([...current]);
  }
  const uploaded = current.flatMap((image) =>
    image.uploaded && image.media !== null ? [image.media] : [],
  );
  return { images: current, uploaded };
}

export interface EditSaved {
  offline: boolean;
  /** The form to compare later edits with. */
  baseline: ProductForm;
  /** The product as the backend stored it (online saves). */
  product: JsonObject | null;
}

/**
 * Saves an edit. Online, the whole form is saved and becomes the baseline, except images
 * still waiting for upload, which keep the form unsaved. Offline, only the fields the
 * outbox queued count as saved.
 */
export async function saveEdit(
  id: string,
  form: ProductForm,
  baseline: ProductForm,
  tree: readonly CategoryNode[],
  uploaded: readonly JsonObject[],
): Promise<EditSaved> {
  const body = updateBody(form, tree, uploaded);
  const savedForm = { ...form, images: form.images.filter((image) => image.uploaded) };
  try {
    const { data } = await productAPI.update(id, body);
    return { offline: false, baseline: savedForm, product: productOf(data) };
  } catch (error) {
    if (!isNetworkError(error)) throw error;
    const queued = await saveProductEditOffline(id, offlineEdits(form, body));
    return { offline: true, baseline: baselineAfterOffline(baseline, form, queued), product: null };
  }
}

export async function createProduct(
  form: ProductForm,
  tree: readonly CategoryNode[],
  uploaded: readonly JsonObject[],
): Promise<string | null> {
  const { data } = await productAPI.create(createBody(form, tree, uploaded));
  return (productOf(data)?._id as string | null) ?? null;
}
