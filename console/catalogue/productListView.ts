/** What the Products tab shows: filters, quick search, sorting, metrics and cell texts. */
import type { Product } from './productRecord';

export const PRODUCT_PAGE_SIZE = 20;

export const PRODUCT_STATUS_FILTERS = [
  { key: 'all', label: 'All' },
  { key: 'active', label: 'Active' },
  { key: 'draft', label: 'Draft' },
  { key: 'archived', label: 'Archived' },
] as const;

export type ProductStatusFilter = (typeof PRODUCT_STATUS_FILTERS)[number]['key'];

export type ProductSortField = 'title' | 'date' | 'price' | 'inventory';
export type SortDirection = 'asc' | 'desc';

export interface ProductSort {
  field: ProductSortField;
  direction: SortDirection;
}

export const DEFAULT_PRODUCT_SORT: ProductSort = { field: 'date', direction: 'desc' };

/** The order the column panel's "Sort by" button steps through. */
export const SORT_FIELD_CYCLE: readonly ProductSortField[] = [
  'title',
  'date',
  'price',
  'inventory',
];

export type ProductColumnKey =
  'product' | 'status' | 'inventory' | 'sku' | 'price' | 'category' | 'vendor';

export interface ProductColumn {
  key: ProductColumnKey;
  heading: string;
  sortField: ProductSortField | null;
  shownByDefault: boolean;
}

export const PRODUCT_COLUMNS: readonly ProductColumn[] = [
  { key: 'product', heading: 'Product', sortField: 'title', shownByDefault: true },
  { key: 'status', heading: 'Status', sortField: null, shownByDefault: true },
  { key: 'inventory', heading: 'Inventory', sortField: 'inventory', shownByDefault: true },
  { key: 'sku', heading: 'SKU', sortField: null, shownByDefault: false },
  { key: 'price', heading: 'Price', sortField: 'price', shownByDefault: true },
  { key: 'category', heading: 'Category', sortField: null, shownByDefault: true },
  { key: 'vendor', heading: 'Vendor', sortField: null, shownByDefault: true },
];

export interface ColumnChoice {
  key: ProductColumnKey;
  shown: boolean;
}

export function defaultColumnChoice(): ColumnChoice[] {
  return PRODUCT_COLUMNS.map((column) => ({ key: column.key, shown: column.shownByDefault }));
}

/** Moves the column `from` to the place of `to` (a drag of one entry onto another). */
export function moveColumn(
  columns: readonly ColumnChoice[],
  from: ProductColumnKey,
  to: ProductColumnKey,
): ColumnChoice[] {
  const fromIndex = columns.findIndex((column) => column.key === from);
  const toIndex = columns.findIndex((column) => column.key === to);
  if (fromIndex < 0 || toIndex < 0 || fromIndex === toIndex) return [...columns];
  const next = [...columns];
  const [moved] = next.splice(fromIndex, 1);
  if (moved !== undefined) next.splice(toIndex, 0, moved);
  return next;
}

export function toggleColumn(
  columns: readonly ColumnChoice[],
  key: ProductColumnKey,
): ColumnChoice[] {
  return columns.map((column) =>
    column.key === key ? { ...column, shown: !column.shown } : column,
  );
}

/** The rows whose title, vendor or category name contains the search text, any case. */
export function searchProducts(
  products: readonly Product[],
  search: string,
  categoryNames: ReadonlyMap<string, string>,
): Product[] {
  const needle = search.toLowerCase();
  if (needle === '') return [...products];
  return products.filter(
    (product) =>
      product.title.toLowerCase().includes(needle) ||
      product.brandName.toLowerCase().includes(needle) ||
      (categoryNames.get(product.categoryId) ?? '').toLowerCase().includes(needle),
  );
}

function createdTime(product: Product): number {
  const time = product.createdAt === null ? NaN : Date.parse(product.createdAt);
  return Number.isNaN(time) ? 0 : time;
}

const collator = new Intl.Collator();

/** A sorted copy; ties keep their loaded order. */
export function sortProducts(products: readonly Product[], sort: ProductSort): Product[] {
  const factor = sort.direction === 'asc' ? 1 : -1;
  const compare = (a: Product, b: Product): number => {
    switch (sort.field) {
      case 'title':
        return collator.compare(a.title, b.title);
      case 'date':
        return createdTime(a) - createdTime(b);
      case 'price':
        return (a.price ?? 0) - (b.price ?? 0);
      case 'inventory':
        return a.stock - b.stock;
    }
  };
  return [...products].sort((a, b) => factor * compare(a, b));
}

/** A tap on a sortable heading: that field descending, or the other way round. */
export function sortByHeading(current: ProductSort, field: ProductSortField): ProductSort {
  if (current.field === field) {
    return { field, direction: current.direction === 'asc' ? 'desc' : 'asc' };
  }
  return { field, direction: 'desc' };
}

export function nextSortField(field: ProductSortField): ProductSortField {
  const index = SORT_FIELD_CYCLE.indexOf(field);
  return SORT_FIELD_CYCLE[(index + 1) % SORT_FIELD_CYCLE.length] ?? 'title';
}

/** "Title", "Date", ...: the field's name with a capital first letter. */
export function sortFieldName(field: ProductSortField): string {
  return field.charAt(0).toUpperCase() + field.slice(1);
}

/** How many products the catalogue holds in all, and with each status. */
export interface StatusCounts {
  total: number;
  active: number;
  draft: number;
  archived: number;
}

/** The counts of a list that is the whole catalogue (the cache on this device). */
export function statusCountsOf(products: readonly Product[]): StatusCounts {
  const counts: StatusCounts = { total: products.length, active: 0, draft: 0, archived: 0 };
  for (const product of products) {
    if (product.status === 'active') counts.active += 1;
    else if (product.status === 'draft') counts.draft += 1;
    else if (product.status === 'archived') counts.archived += 1;
  }
  return counts;
}

export interface ProductMetrics {
  total: number;
  /** Null while the catalogue's counts are unknown: better a dash than a wrong number. */
  active: number | null;
  draft: number | null;
  archived: number | null;
  outOfStock: number;
  /** True while "Out of stock" counts the loaded rows only, some still to load. */
  outOfStockLoadedOnly: boolean;
}

/**
 * The figures above the list. Totals by status are the whole catalogue's, never a count of
 * the page loaded so far, so that they add up. Stock is only known for loaded rows.
 */
export function productMetrics(
  loaded: readonly Product[],
  counts: StatusCounts | null,
  serverTotal: number,
): ProductMetrics {
  // Negative stock is a backorder, not "out of stock": only exactly 0 counts.
  const outOfStock = loaded.filter((product) => product.stock === 0).length;
  return {
    total: counts?.total ?? serverTotal,
    active: counts?.active ?? null,
    draft: counts?.draft ?? null,
    archived: counts?.archived ?? null,
    outOfStock,
    outOfStockLoadedOnly: loaded.length < serverTotal,
  };
}

export function inventoryText(stock: number): string {
  return stock > 0 ? `${stock} in stock` : 'Out of stock';
}

/** The list's price: "en-NG" number locale, the product's currency, no forced decimals. */
export function formatListPrice(price: number | null, currency: string | null): string {
  const code = currency ?? 'NGN';
  try {
    return new Intl.NumberFormat('en-NG', {
      style: 'currency',
      currency: code,
      minimumFractionDigits: 0,
    }).format(price ?? 0);
  } catch {
    // A currency code the runtime does not know: the amount with the code in front.
    return `${code} ${new Intl.NumberFormat('en-NG').format(price ?? 0)}`;
  }
}

/** "—" for an empty cell. */
export function orDash(value: string | null | undefined): string {
  return value === null || value === undefined || value.trim() === '' ? '—' : value;
}

/** True when the next page should load: the end is reached and more rows exist. */
export function shouldLoadMore(state: {
  loadedCount: number;
  total: number;
  loading: boolean;
}): boolean {
  return !state.loading && state.loadedCount < state.total;
}
