/**
 * The product record as every catalogue screen reads it, with the category and location
 * records the catalogue shares. Rows come from the backend, the `products` sync table and
 * the outbox alike, so every field is read defensively: a wrong type counts as absent.
 * Prices are decimal shillings (major units), never cents.
 */
import { isRecord, nonEmptyText, type JsonObject } from '../core/json';

/** A variant id of all zeros is the backend's way of saying "no id yet". */
export const EMPTY_OBJECT_ID = '000000000000000000000000';

export const PRODUCT_STATUS_LABELS: Readonly<Record<string, string>> = {
  active: 'Active',
  draft: 'Draft',
  archived: 'Archived',
};

export const SALES_CHANNELS = [
  { key: 'online_store', label: 'Online Store' },
  { key: 'pos', label: 'Point of Sale' },
  { key: 'kovrin_marketplace', label: 'Kovrin Marketplace' },
  { key: 'wholesale', label: 'Wholesale' },
] as const;

export interface ImageRef {
  url: string | null;
}

export interface StockAtLocation {
  locationId: string;
  name: string;
  available: number;
  committed: number;
  unavailable: number;
}

export interface ProductVariant {
  /** Null for a variant the backend has not given an id yet. */
  id: string | null;
  name: string;
  options: Readonly<Record<string, string>>;
  price: number | null;
  sku: string;
  barcode: string;
  stock: number;
  isActive: boolean;
  imageUrl: string | null;
}

export interface Product {
  _id: string;
  title: string;
  status: string;
  brandName: string;
  categoryId: string;
  sku: string;
  barcode: string;
  price: number | null;
  currency: string | null;
  /** The stored total; 0 when absent. */
  stock: number;
  createdAt: string | null;
  updatedAt: string | null;
  variants: readonly ProductVariant[];
  locations: readonly StockAtLocation[];
  pictureUrl: string | null;
  /** The row as it arrived, for the fields this record does not name. */
  raw: Readonly<JsonObject>;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function finite(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** A unit count; absent or unreadable counts as 0. */
function count(value: unknown): number {
  return finite(value) ?? 0;
}

/** `url`, else the older `uri` of an image object. */
export function imageUrl(image: unknown): string | null {
  if (!isRecord(image)) return null;
  return nonEmptyText(image.url) ?? nonEmptyText(image.uri);
}

/** The list picture: the thumbnail, else the first image, else none (a placeholder). */
export function listPictureUrl(raw: Readonly<JsonObject>): string | null {
  const first = Array.isArray(raw.images) ? (raw.images as unknown[])[0] : undefined;
  return imageUrl(raw.thumbnail) ?? imageUrl(first);
}

function parseOptions(value: unknown): Record<string, string> {
  const options: Record<string, string> = {};
  if (!isRecord(value)) return options;
  for (const [name, option] of Object.entries(value)) {
    if (typeof option === 'string') options[name] = option;
  }
  return options;
}

export function parseVariant(value: unknown): ProductVariant | null {
  if (!isRecord(value)) return null;
  const id = nonEmptyText(value._id);
  return {
    id: id === null || id === EMPTY_OBJECT_ID ? null : id,
    name: text(value.name),
    options: parseOptions(value.options),
    price: finite(value.price),
    sku: text(value.sku),
    barcode: text(value.barcode),
    stock: count(value.stock),
    isActive: value.is_active !== false,
    imageUrl: imageUrl(value.image),
  };
}

export function parseStockAtLocation(value: unknown): StockAtLocation | null {
  if (!isRecord(value)) return null;
  const locationId = nonEmptyText(value.location_id);
  if (locationId === null) return null;
  return {
    locationId,
    name: text(value.name),
    available: count(value.available),
    committed: count(value.committed),
    unavailable: count(value.unavailable),
  };
}

function listOf<T>(value: unknown, parse: (entry: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  return value.map(parse).filter((entry): entry is T => entry !== null);
}

/** A product from any source, or null when it has no id (not a product at all). */
export function parseProduct(value: unknown): Product | null {
  if (!isRecord(value)) return null;
  const id = nonEmptyText(value._id);
  if (id === null) return null;
  return {
    _id: id,
    title: text(value.title),
    status: text(value.status),
    brandName: text(value.brand_name),
    categoryId: text(value.category_id),
    sku: text(value.sku),
    barcode: text(value.barcode),
    price: finite(value.price),
    currency: nonEmptyText(value.currency),
    stock: count(value.stock),
    createdAt: nonEmptyText(value.created_at),
    updatedAt: nonEmptyText(value.updated_at),
    variants: listOf(value.variants, parseVariant),
    locations: listOf(value.inventory_locations, parseStockAtLocation),
    pictureUrl: listPictureUrl(value),
    raw: value,
  };
}

export function parseProducts(values: readonly unknown[]): Product[] {
  return values.map(parseProduct).filter((product): product is Product => product !== null);
}

/** A page of `productAPI.listMine`: `{ products, total }` or a bare array. */
export function parseProductPage(body: unknown): { products: Product[]; total: number } {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.products)
      ? (body.products as unknown[])
      : null;
  if (list === null) throw new Error(`Unreadable product list: ${JSON.stringify(body)}`);
  const products = parseProducts(list);
  const total = isRecord(body) ? finite(body.total) : null;
  return { products, total: total ?? list.length };
}

/** "Active", "Draft", "Archived"; any other status word as it stands. */
export function statusLabel(status: string): string {
  return PRODUCT_STATUS_LABELS[status] ?? status;
}

/** On hand at one location: what can be sold plus what is held back. Never stored. */
export function onHand(entry: StockAtLocation): number {
  return entry.available + entry.committed + entry.unavailable;
}

export interface StockTotals {
  available: number;
  committed: number;
  unavailable: number;
  onHand: number;
}

/** The unit counts of every location added up. */
export function stockTotals(locations: readonly StockAtLocation[]): StockTotals {
  const totals: StockTotals = { available: 0, committed: 0, unavailable: 0, onHand: 0 };
  for (const entry of locations) {
    totals.available += entry.available;
    totals.committed += entry.committed;
    totals.unavailable += entry.unavailable;
    totals.onHand += onHand(entry);
  }
  return totals;
}

/**
 * The product's total stock as the backend keeps it: the variants' stock when it has
 * variants, else the locations' available units when it has locations, else its own.
 */
export function computedStock(product: Product): number {
  if (product.variants.length > 0) {
    return product.variants.reduce((sum, variant) => sum + variant.stock, 0);
  }
  if (product.locations.length > 0) return stockTotals(product.locations).available;
  return product.stock;
}

/** Variants offered in product pickers (orders, point of sale, purchase orders). */
export function pickableVariants(product: Product): ProductVariant[] {
  return product.variants.filter((variant) => variant.isActive);
}

/** "Small / Green": the option values in option order. */
export function variantName(options: readonly string[]): string {
  return options.join(' / ');
}

// Categories --------------------------------------------------------------------------

export interface Category {
  _id: string;
  name: string;
  /** Null for a top-level category. */
  parentId: string | null;
  icon: string | null;
}

export function parseCategories(body: unknown): Category[] {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.categories)
      ? (body.categories as unknown[])
      : [];
  const categories: Category[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    const id = nonEmptyText(entry._id);
    if (id === null) continue;
    const parent = entry.parent_id;
    categories.push({
      _id: id,
      name: text(entry.name),
      // Parent ids arrive as texts or numbers; they are compared as text.
      parentId:
        typeof parent === 'string' && parent !== ''
          ? parent
          : typeof parent === 'number'
            ? String(parent)
            : null,
      icon: nonEmptyText(entry.icon),
    });
  }
  return categories;
}

/** Category id to name, for the list's Category column and its search. */
export function categoryNameMap(categories: readonly Category[]): ReadonlyMap<string, string> {
  return new Map(categories.map((category) => [category._id, category.name]));
}

export interface CategoryNode {
  category: Category;
  /** The names from the top, joined by " › ". */
  path: string;
  children: CategoryNode[];
}

/** At most three levels: top-level categories, their children and grandchildren. */
export function categoryTree(categories: readonly Category[]): CategoryNode[] {
  const build = (parentId: string | null, parentPath: string, depth: number): CategoryNode[] =>
    categories
      .filter((category) => category.parentId === parentId)
      .map((category) => {
        const path = parentPath === '' ? category.name : `${parentPath} › ${category.name}`;
        return {
          category,
          path,
          children: depth < 3 ? build(category._id, path, depth + 1) : [],
        };
      });
  return build(null, '', 1);
}

// Locations ---------------------------------------------------------------------------

export interface StockLocation {
  _id: string;
  name: string;
  active: boolean;
  isDefault: boolean;
  /** Address, city and country, the non-empty ones joined by ", ". */
  place: string;
}

export function parseLocations(body: unknown): StockLocation[] {
  const list = Array.isArray(body)
    ? (body as unknown[])
    : isRecord(body) && Array.isArray(body.locations)
      ? (body.locations as unknown[])
      : [];
  const locations: StockLocation[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    const id = nonEmptyText(entry._id);
    if (id === null) continue;
    locations.push({
      _id: id,
      name: text(entry.name),
      active: entry.active === true,
      isDefault: entry.default === true,
      place: [entry.address, entry.city, entry.country]
        .map(text)
        .filter((part) => part.trim() !== '')
        .join(', '),
    });
  }
  return locations;
}
