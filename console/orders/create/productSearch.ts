/** The catalogue as the create-order screen searches it: on the backend, not the local table. */
import { productAPI } from '../../core/api';
import { parseProductPage, pickableVariants, type Product } from '../../catalogue/productRecord';

export const PICKER_LIMIT = 20;
export const LOOKUP_LIMIT = 5;

/** The picker's page: the first 20, narrowed by a search of 2 or more characters. */
export async function searchProducts(search: string): Promise<Product[]> {
  const text = search.trim();
  const params = text.length >= 2 ? { limit: PICKER_LIMIT, search: text } : { limit: PICKER_LIMIT };
  return parseProductPage((await productAPI.listMine(params)).data).products;
}

/** A code typed or scanned: always sent as the search. */
export async function lookUpCode(code: string): Promise<Product[]> {
  return parseProductPage((await productAPI.listMine({ limit: LOOKUP_LIMIT, search: code })).data)
    .products;
}

/** "1 option", "3 options": the product's active variants. */
export function optionsLabel(product: Product): string | null {
  const count = pickableVariants(product).length;
  if (count === 0) return null;
  return `${String(count)} ${count === 1 ? 'option' : 'options'}`;
}
