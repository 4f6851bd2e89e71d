import { isRecord } from '../../json';
import { getCacheGeneration } from '../../tables/syncTables';
import { api, getToken, type SentRequest } from '../client';
import { publishProductWrite, type ProductWrite } from '../productWriteThrough';
import { resource } from './resource';
import type { Body, QueryParams, Reply } from './types';

/**
 * Runs a product save and then the write-through, which the caller awaits: a save that
 * cannot be placed in the cache fails for the caller.
 */
async function saveProduct(
  op: ProductWrite['op'],
  id: string | undefined,
  patch: Body | undefined,
  send: (onSend: (sent: SentRequest) => void) => Reply,
): Reply {
  const generation = getCacheGeneration();
  let authorization: string | null = null;
  const response = await send((sent) => {
    authorization = sent.headers.get('Authorization');
  });
  await publishProductWrite({
    op,
    ...(id === undefined ? {} : { id }),
    body: response.data,
    ...(patch === undefined ? {} : { patch }),
    readBack: async (productId) => (await api.get(`/products/${productId}`)).data,
    isCurrentSession: async () => {
      if (getCacheGeneration() !== generation) return false;
      const token = await getToken();
      return token !== null && authorization === `Bearer ${token}`;
    },
  });
  return response;
}

export const productAPI = {
  list: (params?: QueryParams): Reply => api.get('/products', { params }),
  listMine: (params?: QueryParams): Reply => api.get('/products/me', { params }),
  get: (id: string): Reply => api.get(`/products/${id}`),
  create: (body: Body): Reply =>
    saveProduct('create', undefined, undefined, (onSend) =>
      api.post('/products', body, { onSend }),
    ),
  update: (id: string, body: Body): Reply =>
    saveProduct('update', id, body, (onSend) => api.put(`/products/${id}`, body, { onSend })),
  delete: (id: string): Reply =>
    saveProduct('delete', id, undefined, (onSend) => api.delete(`/products/${id}`, { onSend })),
};

export const categoryAPI = {
  list: (): Reply => api.get('/categories'),
  get: (id: string): Reply => api.get(`/categories/${id}`),
};

export const reviewAPI = {
  listByProduct: (productId: string, params?: QueryParams): Reply =>
    api.get(`/reviews/product/${productId}`, { params }),
};

export const collectionAPI = resource('/collections');

export const purchaseOrderAPI = {
  ...resource('/purchase-orders'),
  exportPdf: (id: string): Reply => api.get(`/purchase-orders/${id}/pdf`, { responseType: 'blob' }),
  receiveGoods: (id: string, body: Body): Reply => api.post(`/purchase-orders/${id}/receive`, body),
  getByShareToken: (token: string): Reply => api.get(`/purchase-orders/share/${token}`),
  acceptByShareToken: (token: string): Reply => api.post(`/purchase-orders/share/${token}/accept`),
  declineByShareToken: (token: string, reason = ''): Reply =>
    api.post(`/purchase-orders/share/${token}/decline`, { reason }),
  fulfill: (id: string): Reply => api.post(`/purchase-orders/${id}/fulfill`),
  send: (id: string): Reply => api.post(`/purchase-orders/${id}/send`),
  incoming: (params?: QueryParams): Reply => api.get('/purchase-orders/incoming', { params }),
};

export const supplierAPI = {
  ...resource('/suppliers'),
  profile: (id: string): Reply => api.get(`/suppliers/${id}/profile`),
};

export const transferAPI = {
  ...resource('/transfers'),
  send: (id: string): Reply => api.post(`/transfers/${id}/send`),
  receive: (id: string, body: Body): Reply => api.post(`/transfers/${id}/receive`, body),
  locationStock: (locationId: string, params?: QueryParams): Reply =>
    api.get(`/transfers/locations/${locationId}/products`, { params }),
};

/** An id as text: ids arrive as texts or as objects whose `$oid` holds the text. */
export function idText(value: unknown): string | null {
  if (typeof value === 'string') return value;
  if (isRecord(value) && typeof value.$oid === 'string') return value.$oid;
  return null;
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** The body that creates an inactive copy of a price list. */
export function priceListCopy(original: Readonly<Record<string, unknown>>): Body {
  const name = typeof original.name === 'string' ? original.name : '';
  return {
    name: `${name} (Copy)`,
    is_active: false,
    valid_from: original.valid_from,
    valid_to: original.valid_to,
    customer_tags: listOf(original.customer_tags),
    specific_buyers: listOf(original.specific_buyers)
      .map(idText)
      .filter((id) => id !== null),
    rules: listOf(original.rules)
      .filter(isRecord)
      .map((rule) => ({
        product_id: idText(rule.product_id),
        adjustment_type: rule.adjustment_type,
        adjustment_value: rule.adjustment_value,
        min_quantity: rule.min_quantity,
      })),
  };
}

const priceLists = resource('/price-lists');

export const priceListAPI = {
  ...priceLists,
  duplicate: async (id: string): Reply => {
    const { data } = await priceLists.get(id);
    if (!isRecord(data)) throw new Error('The price list to copy could not be read');
    return priceLists.create(priceListCopy(data));
  },
};
