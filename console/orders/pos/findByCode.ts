/**
 * Finding the product behind a scanned or typed code at the till, and what a scan of
 * that code does: add a unit, ask for a variant, or report an unknown code.
 */
import { pickableVariants, type Product, type ProductVariant } from '../../catalogue/productRecord';

/** Statuses that keep a product off the till. An absent status counts as "active". */
const UNSELLABLE_STATUSES: ReadonlySet<string> = new Set(['draft', 'archived', 'suspended']);

export function isSellable(product: Product): boolean {
  return !UNSELLABLE_STATUSES.has(product.status);
}

export interface CodeMatch {
  product: Product;
  /** The variant whose own code matched; null when the product's code matched. */
  variant: ProductVariant | null;
}

function normalizeCode(code: string): string {
  return code.trim().toLowerCase();
}

/**
 * Every code of a products list, each pointing at the match a scan of it gets. Built in
 * the lookup order, and a code keeps the first match it was given, so a lookup is one map
 * read instead of a walk over the whole catalogue.
 */
interface CodeIndex {
  variantCodes: Map<string, CodeMatch>;
  productCodes: Map<string, CodeMatch>;
}

function remember(index: Map<string, CodeMatch>, candidate: string, match: CodeMatch): void {
  const code = normalizeCode(candidate);
  if (code !== '' && !index.has(code)) index.set(code, match);
}

function buildCodeIndex(products: readonly Product[]): CodeIndex {
  const variantCodes = new Map<string, CodeMatch>();
  const productCodes = new Map<string, CodeMatch>();
  for (const product of products) {
    if (!isSellable(product)) continue;
    const variants = pickableVariants(product);
    // Within a product every variant barcode comes before any variant SKU.
    for (const variant of variants) remember(variantCodes, variant.barcode, { product, variant });
    for (const variant of variants) remember(variantCodes, variant.sku, { product, variant });
    const own = { product, variant: null };
    remember(productCodes, product.barcode, own);
    remember(productCodes, product.sku, own);
  }
  return { variantCodes, productCodes };
}

/**
 * One index per products list. The till hands over the same array until the `products`
 * table changes, so the index is built once per table version and dropped with the list.
 */
const codeIndexes = new WeakMap<readonly Product[], CodeIndex>();

function codeIndexFor(products: readonly Product[]): CodeIndex {
  let index = codeIndexes.get(products);
  if (index === undefined) {
    index = buildCodeIndex(products);
    codeIndexes.set(products, index);
  }
  return index;
}

/** Builds a products list's code index ahead of the first scan (the till does it when idle). */
export function prepareCodeIndex(products: readonly Product[]): void {
  codeIndexFor(products);
}

/**
 * The sellable product (and variant) a code belongs to. Variant codes come first, product
 * by product in table order: a variant's barcode, then a variant's SKU. Only then the
 * products' own codes, again in table order: barcode, then SKU. Codes are compared
 * trimmed and lower-cased; inactive variants and unsellable products never match.
 * `products` is read as it stands at the first call: lists are never changed in place.
 */
export function findByCode(products: readonly Product[], code: string): CodeMatch | null {
  const wanted = normalizeCode(code);
  if (wanted === '') return null;
  const { variantCodes, productCodes } = codeIndexFor(products);
  return variantCodes.get(wanted) ?? productCodes.get(wanted) ?? null;
}

export type ScanOutcome =
  /** Nothing but blanks was scanned. */
  | { kind: 'empty' }
  | { kind: 'unknown'; code: string }
  /** The product's own code matched and it has several active variants. */
  | { kind: 'chooseVariant'; product: Product }
  | { kind: 'add'; product: Product; variant: ProductVariant | null };

/**
 * The other way of writing the same UPC-A symbol: 12 digits as printed under the bars, or
 * 13 as an EAN-13 with a leading 0 (how some scanners and the camera reader give it, and
 * how some catalogues store it). Null for any other code.
 */
export function upcTwin(code: string): string | null {
  if (/^\d{12}$/.test(code)) return `0${code}`;
  if (/^0\d{12}$/.test(code)) return code.slice(1);
  return null;
}

/**
 * What scanning `rawCode` does at the till. A UPC-A code that matches nothing is tried in
 * its other form before it counts as unknown.
 */
export function resolveScan(products: readonly Product[], rawCode: string): ScanOutcome {
  const code = rawCode.trim();
  if (code === '') return { kind: 'empty' };
  const twin = upcTwin(code);
  const match = findByCode(products, code) ?? (twin === null ? null : findByCode(products, twin));
  if (match === null) return { kind: 'unknown', code };
  if (match.variant !== null)
    return { kind: 'add', product: match.product, variant: match.variant };
  const variants = pickableVariants(match.product);
  if (variants.length > 1) return { kind: 'chooseVariant', product: match.product };
  return { kind: 'add', product: match.product, variant: variants[0] ?? null };
}
