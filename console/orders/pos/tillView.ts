/**
 * What the till's lists show: the product grid, the customer picker and the recent
 * sales, each narrowed by its search text. Pure, so the screens stay thin.
 */
import { pickableVariants, type Product } from '../../catalogue/productRecord';
import type { Row } from '../../core/tables/rows';
import { isSellable } from './findByCode';

/** Search text as every till list compares it. */
export function searchKey(text: string): string {
  return text.trim().toLowerCase();
}

const TITLE_ORDER = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

/**
 * The grid's products: sellable ones, narrowed to a collection (null for "All") and to
 * the search text found in the title, SKU or barcode, sorted by title.
 */
export function gridProducts(
  products: readonly Product[],
  search: string,
  collectionId: string | null,
): Product[] {
  const wanted = searchKey(search);
  return products
    .filter((product) => {
      if (!isSellable(product)) return false;
      if (collectionId !== null && !collectionIds(product).includes(collectionId)) return false;
      if (wanted === '') return true;
      return [product.title, product.sku, product.barcode].some((field) =>
        field.toLowerCase().includes(wanted),
      );
    })
    .sort((a, b) => TITLE_ORDER.compare(a.title, b.title));
}

function collectionIds(product: Product): string[] {
  const ids = product.raw.collection_ids;
  return Array.isArray(ids) ? ids.filter((id): id is string => typeof id === 'string') : [];
}

/** The stock badge on a grid card: only for a stock of 5 or less. */
export function stockBadge(product: Product): string | null {
  const stock = product.raw.stock;
  if (typeof stock !== 'number' || !Number.isFinite(stock) || stock > 5) return null;
  return stock <= 0 ? 'Out' : `${stock} left`;
}

/** "<n> options" on a card when the product has active variants. */
export function optionsLabel(product: Product): string | null {
  const count = pickableVariants(product).length;
  return count > 0 ? `${count} options` : null;
}

export const GRID_CARD_MIN_PX = 170;

/** Grid columns for a width: one per 170 px, at least 2, and no more than the products. */
export function gridColumns(width: number, productCount: number): number {
  const byWidth = Math.max(2, Math.floor(width / GRID_CARD_MIN_PX));
  return Math.max(2, Math.min(byWidth, productCount));
}

// Customers -----------------------------------------------------------------------------

function text(row: Row, name: string): string {
  const value = row[name];
  return typeof value === 'string' ? value.trim() : '';
}

/** First and last name, else `name`, else the e-mail, else the phone, else "Unnamed". */
export function customerDisplayName(row: Row): string {
  const full = [text(row, 'first_name'), text(row, 'last_name')]
    .filter((part) => part !== '')
    .join(' ');
  return (
    [full, text(row, 'name'), text(row, 'email'), text(row, 'phone')].find((part) => part !== '') ??
    'Unnamed'
  );
}

/** "<phone> · <email>", the ones present, else "No contact info". */
export function customerContact(row: Row): string {
  const parts = [text(row, 'phone'), text(row, 'email')].filter((part) => part !== '');
  return parts.length > 0 ? parts.join(' · ') : 'No contact info';
}

/** Customers whose name, e-mail or phone holds the search text, by name, at most `limit`. */
export function pickerCustomers(rows: readonly Row[], search: string, limit: number): Row[] {
  const wanted = searchKey(search);
  return rows
    .filter(
      (row) =>
        wanted === '' ||
        [customerDisplayName(row), text(row, 'email'), text(row, 'phone')].some((field) =>
          field.toLowerCase().includes(wanted),
        ),
    )
    .map((row) => ({ row, name: customerDisplayName(row) }))
    .sort((a, b) => TITLE_ORDER.compare(a.name, b.name))
    .slice(0, limit)
    .map((entry) => entry.row);
}
