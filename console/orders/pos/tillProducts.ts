/**
 * The till's products, read from the `products` table's rows. Rows are immutable: a row
 * that did not change keeps its object from one table version to the next, so each row is
 * parsed once and keeps its Product, and a table whose products all stand as they stood
 * gives back the very list it gave before. The grid's title order and the scanner's code
 * index hang on that list (see tillView.ts and findByCode.ts), so opening the till again,
 * or a table change that leaves the products alone, costs no sort and no index.
 */
import { parseProduct, type Product } from '../../catalogue/productRecord';
import type { Row } from '../../core/tables/rows';

const parsed = new WeakMap<object, Product | null>();
let last: Product[] = [];

function productOf(row: Row): Product | null {
  let product = parsed.get(row);
  if (product === undefined) {
    product = parseProduct(row);
    parsed.set(row, product);
  }
  return product;
}

/** The products of `rows` in table order, skipping rows that are not products. */
export function tillProducts(rows: readonly Row[]): Product[] {
  const products: Product[] = [];
  for (const row of rows) {
    const product = productOf(row);
    if (product !== null) products.push(product);
  }
  if (products.length === last.length && products.every((product, at) => product === last[at]))
    return last;
  last = products;
  return products;
}

const byIds = new WeakMap<readonly Product[], ReadonlyMap<string, Product>>();

/** The products of a list by id, made once per list (the cart looks its lines up in it). */
export function productsById(products: readonly Product[]): ReadonlyMap<string, Product> {
  let byId = byIds.get(products);
  if (byId === undefined) {
    byId = new Map(products.map((product) => [product._id, product]));
    byIds.set(products, byId);
  }
  return byId;
}
