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

function matches(candidate: string, wanted: string): boolean {
  return candidate !== '' && normalizeCode(candidate) === wanted;
}

/**
 * The sellable product (and variant) a code belongs to. Variant codes come first, product
 * by product in table order: a variant's barcode, then a variant's SKU. Only then the
 * products' own codes, again in table order: barcode, then SKU. Codes are compared
 * trimmed and lower-cased; inactive variants and unsellable products never match.
 */
export function findByCode(products: readonly Product[], code: string): CodeMatch | null {
  const wanted = normalizeCode(code);
  if (wanted === '') return null;
  const sellable = products.filter(isSellable);
  for (const product of sellable) {
    const variants = pickableVariants(product);
    const variant =
      variants.find((candidate) => matches(candidate.barcode, wanted)) ??
      variants.find((candidate) => matches(candidate.sku, wanted));
    if (variant !== undefined) return { product, variant };
  }
  for (const product of sellable) {
    if (matches(product.barcode, wanted) || matches(product.sku, wanted)) {
      return { product, variant: null };
    }
  }
  return null;
}

export type ScanOutcome =
  /** Nothing but blanks was scanned. */
  | { kind: 'empty' }
  | { kind: 'unknown'; code: string }
  /** The product's own code matched and it has several active variants. */
  | { kind: 'chooseVariant'; product: Product }
  | { kind: 'add'; product: Product; variant: ProductVariant | null };

/** What scanning `rawCode` does at the till. */
export function resolveScan(products: readonly Product[], rawCode: string): ScanOutcome {
  const code = rawCode.trim();
  if (code === '') return { kind: 'empty' };
  const match = findByCode(products, code);
  if (match === null) return { kind: 'unknown', code };
  if (match.variant !== null)
    return { kind: 'add', product: match.product, variant: match.variant };
  const variants = pickableVariants(match.product);
  if (variants.length > 1) return { kind: 'chooseVariant', product: match.product };
  return { kind: 'add', product: match.product, variant: variants[0] ?? null };
}
