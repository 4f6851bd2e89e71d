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
 * A sellable product with the texts the grid's search looks in, lower-cased and joined by
 * a character no search holds, so one look finds the text in any of them but never across
 * two.
 */
interface GridEntry {
  product: Product;
  text: string;
}

const FIELD_SEPARATOR = '\u0000';

/** The last search on a products list, so each further key only narrows what it found. */
interface GridSearch {
  collectionId: string | null;
  wanted: string;
  found: readonly GridEntry[];
}

interface GridIndex {
  /** Every sellable product, by title; ties keep table order. */
  byTitle: readonly Product[];
  /** `byTitle` with the texts to search; made at the first search, not at opening. */
  entries: readonly GridEntry[] | null;
  last: GridSearch | null;
}

/**
 * One index per products list: the till hands over the same array until the `products`
 * table changes, so the sort by title runs once per table version, not once per key.
 */
const gridIndexes = new WeakMap<readonly Product[], GridIndex>();
/** The order of the index made last: a new table version is sorted starting from it. */
let lastByTitle: readonly Product[] | null = null;
/** Each product's search text, kept with the product (products are never changed). */
const searchTexts = new WeakMap<Product, string>();

/**
 * A key that puts titles nearly in the collator's order at a fraction of its cost: lower
 * case, and each run of digits by its value (its length first, leading zeros dropped).
 * Only a first guess: the sort that follows compares with the collator itself.
 */
function roughTitleKey(title: string): string {
  return title.toLowerCase().replace(/\d+/g, (digits) => {
    const value = digits.replace(/^0+(?=\d)/, '');
    return String.fromCharCode(0x30 + Math.min(value.length, 48)) + value;
  });
}

/**
 * Sellable products by title, ties in table order. Comparing with the collator costs far
 * more than the rest of the work, and the sort (a merge sort that finds runs already in
 * order) needs only about one comparison per product on a list in order or nearly so. So
 * the list is first put nearly in order: the products kept from the previous version in
 * its order, then the others by the rough key; and then it is sorted for real.
 */
function sortByTitle(products: readonly Product[], previous: readonly Product[] | null): Product[] {
  const sellable = products.filter(isSellable);
  const place = new Map<Product, number>();
  sellable.forEach((product, at) => place.set(product, at));
  const kept = previous === null ? [] : previous.filter((product) => place.has(product));
  const keptSet = new Set(kept);
  const fresh = keptSet.size === 0 ? sellable : sellable.filter((product) => !keptSet.has(product));
  const keys = new Map(fresh.map((product) => [product, roughTitleKey(product.title)]));
  const keyOf = (product: Product) => keys.get(product) ?? '';
  fresh.sort((a, b) => {
    const ka = keyOf(a);
    const kb = keyOf(b);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
  });
  const placeOf = (product: Product) => place.get(product) ?? 0;
  return kept
    .concat(fresh)
    .sort((a, b) => TITLE_ORDER.compare(a.title, b.title) || placeOf(a) - placeOf(b));
}

function gridIndexFor(products: readonly Product[]): GridIndex {
  let index = gridIndexes.get(products);
  if (index === undefined) {
    const byTitle = sortByTitle(products, lastByTitle);
    lastByTitle = byTitle;
    index = { byTitle, entries: null, last: null };
    gridIndexes.set(products, index);
  }
  return index;
}

function searchTextOf(product: Product): string {
  let text = searchTexts.get(product);
  if (text === undefined) {
    text = [product.title, product.sku, product.barcode]
      .map((field) => field.toLowerCase())
      .join(FIELD_SEPARATOR);
    searchTexts.set(product, text);
  }
  return text;
}

function searchEntries(index: GridIndex): readonly GridEntry[] {
  index.entries ??= index.byTitle.map((product) => ({ product, text: searchTextOf(product) }));
  return index.entries;
}

/**
 * Sorts and indexes a products list for the grid ahead of its first use (the till calls it
 * when the main thread is idle), so neither the first open nor the first key pays for it.
 */
export function prepareGrid(products: readonly Product[]): void {
  searchEntries(gridIndexFor(products));
}

/**
 * The grid's products: sellable ones, narrowed to a collection (null for "All") and to
 * the search text found in the title, SKU or barcode, sorted by title. Filtering a list
 * already in title order keeps that order, and a search that extends the previous one
 * (a key typed at its end) only has to look among what the previous one found.
 * `products` is read as it stands at the first call: lists are never changed in place.
 */
export function gridProducts(
  products: readonly Product[],
  search: string,
  collectionId: string | null,
): Product[] {
  const wanted = searchKey(search);
  const index = gridIndexFor(products);
  const inCollection = (product: Product) =>
    collectionId === null || collectionIds(product).includes(collectionId);
  if (wanted === '') {
    index.last = null;
    return index.byTitle.filter(inCollection);
  }
  const last = index.last;
  const pool =
    last?.collectionId === collectionId && wanted.startsWith(last.wanted)
      ? last.found
      : searchEntries(index);
  const found =
    collectionId === null
      ? pool.filter((entry) => entry.text.includes(wanted))
      : pool.filter((entry) => entry.text.includes(wanted) && inCollection(entry.product));
  index.last = { collectionId, wanted, found };
  return found.map((entry) => entry.product);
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
/** A kiosk's customers tap larger cards. */
export const KIOSK_GRID_CARD_MIN_PX = 230;

/**
 * Grid columns for a width: one per 170 px (230 in kiosk mode), at least 2, and no more
 * than the products.
 */
export function gridColumns(width: number, productCount: number, kiosk = false): number {
  const cardPx = kiosk ? KIOSK_GRID_CARD_MIN_PX : GRID_CARD_MIN_PX;
  const byWidth = Math.max(2, Math.floor(width / cardPx));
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

/** "1 sale waiting to sync", "3 sales waiting to sync". */
export function unsyncedSalesText(count: number): string {
  return `${count} ${count === 1 ? 'sale' : 'sales'} waiting to sync`;
}
