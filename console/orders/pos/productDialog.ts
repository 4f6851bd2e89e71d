/** The product dialog's rules: which variants can be chosen and what its button says. */
import { isRecord } from '../../core/json';
import { pickableVariants, type Product, type ProductVariant } from '../../catalogue/productRecord';
import { toCents } from '../../core/money';
import { lineFor, type CartLine } from './cart';
import { fmtMoney } from './fmtMoney';

/**
 * Out of stock means a numeric `stock` of 0 or less on the row; a variant whose row has
 * no stock figure is not out of stock (the parsed record counts it as 0).
 */
export function isOutOfStock(product: Product, variant: ProductVariant): boolean {
  const rows = Array.isArray(product.raw.variants) ? (product.raw.variants as unknown[]) : [];
  const row = rows.find((entry) => isRecord(entry) && entry._id === variant.id);
  const stock = isRecord(row) ? row.stock : undefined;
  return typeof stock === 'number' && stock <= 0;
}

/** The dialog's variants: the product's active ones. */
export function dialogVariants(product: Product): ProductVariant[] {
  return pickableVariants(product);
}

/** Chosen quantities by variant id, turned into cart lines. */
export function chosenLines(product: Product, chosen: ReadonlyMap<string, number>): CartLine[] {
  return dialogVariants(product)
    .filter((variant) => variant.id !== null && (chosen.get(variant.id) ?? 0) > 0)
    .map((variant) => lineFor(product, variant, chosen.get(variant.id ?? '') ?? 0));
}

/**
 * What confirming a new add puts in the cart: the chosen variants with their quantities,
 * or, with none chosen, one unit of the complete in-stock combination on the grid.
 */
export function linesToAdd(
  product: Product,
  chosen: ReadonlyMap<string, number>,
  onGrid: ProductVariant | null,
): CartLine[] {
  const lines = chosenLines(product, chosen);
  if (lines.length > 0 || onGrid === null || isOutOfStock(product, onGrid)) return lines;
  return [lineFor(product, onGrid, 1)];
}

const SEPARATOR = '  ·  ';

/** The confirm button of a new add with variants. */
export function variantAddLabel(product: Product, lines: readonly CartLine[]): string {
  if (lines.length === 0) {
    const anyInStock = dialogVariants(product).some((variant) => !isOutOfStock(product, variant));
    return anyInStock ? 'Select an option' : 'Out of stock';
  }
  const units = lines.reduce((sum, line) => sum + line.quantity, 0);
  const cents = lines.reduce((sum, line) => sum + toCents(line.price * line.quantity), 0);
  return `${units > 1 ? `Add ${units}` : 'Add'}${SEPARATOR}${fmtMoney(cents)}`;
}

/** "Add" or "Update", then the price × quantity. */
export function quantityLabel(verb: 'Add' | 'Update', line: CartLine): string {
  return `${verb}${SEPARATOR}${fmtMoney(toCents(line.price * line.quantity))}`;
}
