/**
 * The till's cart lines. The cart lives in memory only, one line per product or product
 * variant; every operation returns a new list and leaves the given one untouched.
 */
import type { Product, ProductVariant } from '../../catalogue/productRecord';

export const MIN_QUANTITY = 1;
export const MAX_QUANTITY = 9_999;

export interface CartLine {
  /** The product's `_id`, or the product's and the variant's joined by "::" (`lineKey`). */
  key: string;
  product_id: string;
  title: string;
  variant_id: string | null;
  variant_name: string;
  image: string | null;
  /** Unit price in shillings. */
  price: number;
  /** A whole number from 1 to 9,999. */
  quantity: number;
}

export function lineKey(productId: string, variantId: string | null): string {
  return variantId === null ? productId : `${productId}::${variantId}`;
}

/** A typed or stepped quantity made whole and kept within 1 to 9,999. */
export function clampQuantity(quantity: number): number {
  if (Number.isNaN(quantity)) return MIN_QUANTITY;
  return Math.min(MAX_QUANTITY, Math.max(MIN_QUANTITY, Math.round(quantity)));
}

/**
 * A line for `quantity` units of the product, or of one of its variants. The unit price
 * is the variant's, else the product's, else 0; the picture the variant's, else the
 * product's thumbnail, else its first image.
 */
export function lineFor(product: Product, variant: ProductVariant | null, quantity = 1): CartLine {
  return {
    key: lineKey(product._id, variant?.id ?? null),
    product_id: product._id,
    title: product.title,
    variant_id: variant?.id ?? null,
    variant_name: variant?.name ?? '',
    image: variant?.imageUrl ?? product.pictureUrl,
    price: variant?.price ?? product.price ?? 0,
    quantity: clampQuantity(quantity),
  };
}

/** A line confirmed in the product dialog replaces the line with its key, or is appended. */
export function upsertLine(lines: readonly CartLine[], line: CartLine): CartLine[] {
  const confirmed = { ...line, quantity: clampQuantity(line.quantity) };
  const index = lines.findIndex((present) => present.key === line.key);
  if (index === -1) return [...lines, confirmed];
  return lines.map((present, at) => (at === index ? confirmed : present));
}

/**
 * A scan adds one unit to the line with the same key (never past 9,999), or appends the
 * line with a quantity of 1.
 */
export function addScannedUnit(lines: readonly CartLine[], line: CartLine): CartLine[] {
  const index = lines.findIndex((present) => present.key === line.key);
  if (index === -1) return [...lines, { ...line, quantity: MIN_QUANTITY }];
  return lines.map((present, at) =>
    at === index ? { ...present, quantity: clampQuantity(present.quantity + 1) } : present,
  );
}

export function removeLine(lines: readonly CartLine[], key: string): CartLine[] {
  return lines.filter((line) => line.key !== key);
}
