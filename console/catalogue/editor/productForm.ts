/**
 * The product editor's form: what it holds, how a stored product fills it, how options
 * become variant rows, and how the form becomes the body of a save. Pure: no requests,
 * no React. Prices are decimal shillings, weights are grams on the record.
 */
import { isRecord, type JsonObject } from '../../core/json';
import { fromCents, parseMoney } from '../../ui/format/money';
import {
  imageUrl,
  SALES_CHANNELS,
  type CategoryNode,
  type StockAtLocation,
} from '../productRecord';

export const WEIGHT_UNITS = ['kg', 'g', 'lb', 'oz'] as const;
export type WeightUnit = (typeof WEIGHT_UNITS)[number];
export const MAX_OPTIONS = 3;
export const ALL_CHANNELS: readonly string[] = SALES_CHANNELS.map((channel) => channel.key);

export interface VariantOption {
  name: string;
  values: string[];
}

export interface VariantRow {
  /** The stored `_id`, or a made-up id for a new row; never sent. */
  localId: string;
  /** True when `localId` is the stored variant's id. */
  stored: boolean;
  name: string;
  options: Record<string, string>;
  price: string;
  compareAt: string;
  sku: string;
  barcode: string;
  stock: string;
  /** Grams, as stored (the unit choice is the product's, not the rows'). */
  weight: string;
  /**
   * The stored variant's fields the form does not edit (cost, picture, hidden flag), sent
   * back as they were: the saved list replaces the stored one whole.
   */
  kept: JsonObject;
}

export interface ImageEntry {
  /** A local address to show (object URL or the stored url). */
  localUrl: string;
  file: File | null;
  uploading: boolean;
  uploaded: boolean;
  /** The server's image object once uploaded. */
  media: JsonObject | null;
}

export interface ProductForm {
  title: string;
  description: string;
  price: string;
  compareAt: string;
  cost: string;
  stock: string;
  sku: string;
  barcode: string;
  hsCode: string;
  weight: string;
  weightUnit: WeightUnit;
  categoryId: string;
  condition: string;
  tags: string;
  vendor: string;
  productType: string;
  freeShipping: boolean;
  inventoryTracked: boolean;
  physical: boolean;
  allowBackorder: boolean;
  taxInclusive: boolean;
  status: 'active' | 'draft';
  seoTitle: string;
  seoDescription: string;
  images: ImageEntry[];
  hasVariants: boolean;
  options: VariantOption[];
  variants: VariantRow[];
  collectionIds: string[];
  channels: string[];
  locations: StockAtLocation[];
}

export function emptyForm(): ProductForm {
  return {
    title: '',
    description: '',
    price: '',
    compareAt: '',
    cost: '',
    stock: '0',
    sku: '',
    barcode: '',
    hsCode: '',
    weight: '',
    weightUnit: 'g',
    categoryId: '',
    condition: 'new',
    tags: '',
    vendor: '',
    productType: '',
    freeShipping: false,
    inventoryTracked: true,
    physical: true,
    allowBackorder: false,
    taxInclusive: false,
    status: 'active',
    seoTitle: '',
    seoDescription: '',
    images: [],
    hasVariants: false,
    options: [],
    variants: [],
    collectionIds: [],
    channels: [...ALL_CHANNELS],
    locations: [],
  };
}

// Reading typed numbers ---------------------------------------------------------------

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)$/;

/** A typed decimal, or null when the text is not one. Blank reads as 0. */
export function readDecimal(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  if (!DECIMAL.test(trimmed)) return null;
  return Number(trimmed);
}

/**
 * A typed amount in shillings ("1,250.50", "KES 99"); blank is 0; null when unreadable,
 * negative or finer than a cent, so the form can name the value instead of saving a price
 * the seller did not type.
 */
export function readMoney(text: string): number | null {
  const parsed = parseMoney(text);
  if (parsed.ok) return fromCents(parsed.cents, 'decimal');
  return parsed.error === 'empty' ? 0 : null;
}

/** A typed whole number of units; unreadable or fractional gives null, blank 0. */
export function readWhole(text: string): number | null {
  const value = readDecimal(text.replace(/,/g, ''));
  return value !== null && Number.isInteger(value) ? value : null;
}

const GRAMS_PER_UNIT: Readonly<Record<WeightUnit, number>> = {
  kg: 1000,
  g: 1,
  lb: 453.592,
  oz: 28.3495,
};

/** Grams of a typed weight; null when unreadable or negative. */
export function gramsFrom(text: string, unit: WeightUnit): number | null {
  const value = readDecimal(text.replace(/,/g, ''));
  if (value === null || value < 0) return null;
  // Rounded to a milligram so 0.1 kg is 100, not 100.00000000000001.
  return Math.round(value * GRAMS_PER_UNIT[unit] * 1000) / 1000;
}

/** The typed price as text for the form: blank for zero or absent. */
function amountText(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0 ? String(value) : '';
}

function wholeText(value: unknown): string {
  return typeof value === 'number' && Number.isFinite(value) ? String(Math.trunc(value)) : '0';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** "% off": the rounded saving against the compare-at price, or null when there is none. */
export function discountPercent(priceText: string, compareAtText: string): number | null {
  if (priceText.trim() === '' || compareAtText.trim() === '') return null;
  const price = readMoney(priceText);
  const compareAt = readMoney(compareAtText);
  if (price === null || compareAt === null || compareAt <= price) return null;
  return Math.round(((compareAt - price) / compareAt) * 100);
}

// Options and the variant matrix --------------------------------------------------------

export function variantRowName(values: readonly string[]): string {
  return values.join(' / ');
}

/** A made-up row id: the time in milliseconds, "-", and five base-36 characters. */
export function newRowId(now = Date.now(), random = Math.random): string {
  let tail = '';
  for (let i = 0; i < 5; i += 1) tail += Math.floor(random() * 36).toString(36);
  return `${String(now)}-${tail}`;
}

/**
 * Every combination of one value per option, the first option varying slowest. A row
 * whose name the current list already has keeps its id and its typed figures; a new one
 * starts from the product price. No option, or an option without values, gives no rows.
 */
export function generateVariants(
  options: readonly VariantOption[],
  current: readonly VariantRow[],
  productPrice: string,
  makeId: () => string = newRowId,
): VariantRow[] {
  if (options.length === 0 || options.some((option) => option.values.length === 0)) return [];
  let combinations: string[][] = [[]];
  for (const option of options) {
    combinations = combinations.flatMap((prefix) =>
      option.values.map((value) => [...prefix, value]),
    );
  }
  const byName = new Map(current.map((row) => [row.name, row]));
  return combinations.map((values) => {
    const name = variantRowName(values);
    const optionMap: Record<string, string> = {};
    options.forEach((option, index) => {
      optionMap[option.name] = values[index] ?? '';
    });
    const kept = byName.get(name);
    if (kept !== undefined) return { ...kept, name, options: optionMap };
    return {
      localId: makeId(),
      stored: false,
      name,
      options: optionMap,
      price: productPrice,
      compareAt: '',
      sku: '',
      barcode: '',
      stock: '0',
      weight: '',
      kept: {},
    };
  });
}

/** The options with a new one added, or the same list when the name is not acceptable. */
export function addOption(options: readonly VariantOption[], rawName: string): VariantOption[] {
  const name = rawName.trim();
  if (name === '' || options.length >= MAX_OPTIONS) return [...options];
  const taken = options.some((option) => option.name.toLowerCase() === name.toLowerCase());
  return taken ? [...options] : [...options, { name, values: [] }];
}

export function addOptionValue(
  options: readonly VariantOption[],
  index: number,
  rawValue: string,
): VariantOption[] {
  const value = rawValue.trim();
  return options.map((option, at) =>
    at === index && value !== '' && !option.values.includes(value)
      ? { ...option, values: [...option.values, value] }
      : option,
  );
}

export function removeOptionValue(
  options: readonly VariantOption[],
  index: number,
  value: string,
): VariantOption[] {
  return options.map((option, at) =>
    at === index ? { ...option, values: option.values.filter((v) => v !== value) } : option,
  );
}

/** Options rebuilt from stored variants: names and values in the order first met. */
export function optionsFromVariants(variants: readonly unknown[]): VariantOption[] {
  const options: VariantOption[] = [];
  for (const variant of variants) {
    if (!isRecord(variant) || !isRecord(variant.options)) continue;
    for (const [name, value] of Object.entries(variant.options)) {
      if (typeof value !== 'string') continue;
      let option = options.find((entry) => entry.name === name);
      if (option === undefined) {
        option = { name, values: [] };
        options.push(option);
      }
      if (!option.values.includes(value)) option.values.push(value);
    }
  }
  return options;
}

// Filling from a stored product ---------------------------------------------------------

function rowFromVariant(variant: JsonObject, makeId: () => string): VariantRow {
  const options: Record<string, string> = {};
  if (isRecord(variant.options)) {
    for (const [name, value] of Object.entries(variant.options)) {
      if (typeof value === 'string') options[name] = value;
    }
  }
  const id = text(variant._id);
  const name = text(variant.name) || variantRowName(Object.values(options));
  return {
    localId: id !== '' ? id : makeId(),
    stored: id !== '',
    name,
    options,
    price: amountText(variant.price),
    compareAt: amountText(variant.compare_at),
    sku: text(variant.sku),
    barcode: text(variant.barcode),
    stock: wholeText(variant.stock),
    weight: amountText(variant.weight),
    kept: Object.fromEntries(
      Object.entries(variant).filter(([key]) => !EDITED_VARIANT_FIELDS.has(key)),
    ),
  };
}

/** The variant fields a row edits; the others are kept as stored. */
const EDITED_VARIANT_FIELDS = new Set([
  '_id',
  'name',
  'options',
  'price',
  'compare_at',
  'sku',
  'barcode',
  'stock',
  'weight',
]);

function locationsOf(value: unknown): StockAtLocation[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isRecord).flatMap((entry) => {
    const locationId = text(entry.location_id);
    if (locationId === '') return [];
    const whole = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? Math.trunc(v) : 0);
    return [
      {
        locationId,
        name: text(entry.name),
        available: whole(entry.available),
        committed: whole(entry.committed),
        unavailable: whole(entry.unavailable),
      },
    ];
  });
}

/** The form for a stored product. */
export function formFromProduct(product: JsonObject, makeId: () => string = newRowId): ProductForm {
  const variants = Array.isArray(product.variants) ? product.variants.filter(isRecord) : [];
  const seo = isRecord(product.seo) ? product.seo : {};
  const images = Array.isArray(product.images) ? product.images.filter(isRecord) : [];
  const tags = Array.isArray(product.tags)
    ? product.tags.filter((tag): tag is string => typeof tag === 'string')
    : [];
  return {
    ...emptyForm(),
    title: text(product.title),
    description: text(product.description),
    price: amountText(product.price),
    compareAt: amountText(product.compare_at),
    cost: amountText(product.cost_price),
    stock: wholeText(product.stock),
    sku: text(product.sku),
    barcode: text(product.barcode),
    hsCode: text(product.kra_hs_code),
    weight: amountText(product.weight),
    categoryId: text(product.sub_category_id) || text(product.category_id),
    condition: text(product.condition) || 'new',
    tags: tags.join(', '),
    vendor: text(product.brand_name),
    productType: text(product.product_type),
    freeShipping: product.free_shipping === true,
    allowBackorder: product.allow_backorder === true,
    taxInclusive: product.tax_inclusive === true,
    status: product.status === 'active' ? 'active' : 'draft',
    seoTitle: text(seo.meta_title),
    seoDescription: text(seo.meta_description),
    images: images.map((media) => ({
      localUrl: imageUrl(media) ?? '',
      file: null,
      uploading: false,
      uploaded: true,
      media,
    })),
    hasVariants: variants.length > 0,
    options: optionsFromVariants(variants),
    variants: variants.map((variant) => rowFromVariant(variant, makeId)),
    collectionIds: Array.isArray(product.collection_ids)
      ? product.collection_ids.filter((id): id is string => typeof id === 'string')
      : [],
    channels: Array.isArray(product.sales_channels)
      ? product.sales_channels.filter((key): key is string => typeof key === 'string')
      : [...ALL_CHANNELS],
    locations: locationsOf(product.inventory_locations),
  };
}

// Dirty checking ------------------------------------------------------------------------

/** What the form is compared on: every field, images by what they show. */
export function formSnapshot(form: ProductForm): string {
  return JSON.stringify({
    ...form,
    images: form.images.map((image) => (image.uploaded ? image.media : image.localUrl)),
    // A row's made-up id is no edit.
    variants: form.variants.map((row) => ({ ...row, localId: row.stored ? row.localId : '' })),
  });
}

export function isFormDirty(form: ProductForm, baseline: ProductForm): boolean {
  return formSnapshot(form) !== formSnapshot(baseline);
}

// Building the save -------------------------------------------------------------------

/** A field's typed value that cannot be saved, named for the seller. */
export class FormError extends Error {}

function money(label: string, typed: string): number {
  const value = readMoney(typed);
  if (value === null) {
    throw new FormError(`${label} must be an amount such as 1,250.50 (got "${typed}")`);
  }
  return value;
}

function whole(label: string, typed: string): number {
  const value = readWhole(typed);
  if (value === null) throw new FormError(`${label} must be a whole number (got "${typed}")`);
  return value;
}

function grams(label: string, typed: string, unit: WeightUnit): number {
  const value = gramsFrom(typed, unit);
  if (value === null) throw new FormError(`${label} must be a weight such as 2.5 (got "${typed}")`);
  return value;
}

/** A category's top-level ancestor, or null when the id is not in the tree. */
export function categoryPlacement(
  tree: readonly CategoryNode[],
  id: string,
): { top: string; selectedIsTop: boolean } | null {
  const search = (nodes: readonly CategoryNode[]): boolean =>
    nodes.some((node) => node.category._id === id || search(node.children));
  for (const top of tree) {
    if (top.category._id === id) return { top: id, selectedIsTop: true };
    if (search(top.children)) return { top: top.category._id, selectedIsTop: false };
  }
  return null;
}

export function splitTags(tags: string): string[] {
  return tags
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

/** The stock the product saves: the variants' sum, else the locations' available, else typed. */
export function savedStock(form: ProductForm): number {
  const rows = form.hasVariants ? form.variants : [];
  if (rows.length > 0) {
    return rows.reduce((sum, row) => sum + whole(`Stock of ${row.name}`, row.stock), 0);
  }
  if (form.hasVariants) return 0;
  if (form.locations.length > 0) {
    return form.locations.reduce((sum, entry) => sum + entry.available, 0);
  }
  return whole('Stock', form.stock);
}

/**
 * The update body. Every field the editor shows is sent: a cleared field goes as null
 * (or an empty list) so the backend clears it, instead of keeping the old value because
 * the field was left out. Throws FormError naming a value that cannot be saved.
 */
export function updateBody(
  form: ProductForm,
  tree: readonly CategoryNode[],
  uploadedImages: readonly JsonObject[],
): JsonObject {
  const title = form.title.trim();
  if (title === '') throw new FormError('Title is required');
  const price = money('Price', form.price);
  const withVariants = form.hasVariants;
  const optional = (typed: string, read: () => number) => (typed.trim() === '' ? null : read());
  const tags = splitTags(form.tags);
  const body: JsonObject = {
    title,
    description: form.description.trim(),
    price,
    compare_at: optional(form.compareAt, () => money('Compare-at price', form.compareAt)),
    cost_price: optional(form.cost, () => money('Cost per item', form.cost)),
    stock: savedStock(form),
    condition: form.condition,
    free_shipping: form.freeShipping,
    allow_backorder: form.allowBackorder,
    tax_inclusive: form.taxInclusive,
    currency: 'KES',
    status: form.status,
    inventory_locations: form.locations.map((entry) => ({
      location_id: entry.locationId,
      name: entry.name,
      available: entry.available,
      committed: entry.committed,
      unavailable: entry.unavailable,
    })),
    sku: withVariants ? null : form.sku.trim() || null,
    barcode: withVariants ? null : form.barcode.trim() || null,
    kra_hs_code: form.hsCode.trim().toUpperCase(),
    weight: optional(form.weight, () => grams('Weight', form.weight, form.weightUnit)),
    brand_name: form.vendor.trim() || null,
    product_type: form.productType.trim() || null,
    tags,
    seo:
      form.seoTitle.trim() === '' && form.seoDescription.trim() === ''
        ? null
        : { meta_title: form.seoTitle.trim(), meta_description: form.seoDescription.trim() },
    images: [...uploadedImages],
    thumbnail: uploadedImages[0] ?? null,
    collection_ids: [...form.collectionIds],
    sales_channels: [...form.channels],
    category_id: null,
    sub_category_id: null,
    variants: withVariants
      ? form.variants.map((row) => {
          const rowPrice = money(`Price of ${row.name}`, row.price);
          return {
            is_active: true,
            ...row.kept,
            ...(row.stored ? { _id: row.localId } : {}),
            name: row.name,
            options: row.options,
            price: rowPrice === 0 ? price : rowPrice,
            sku: row.sku.trim(),
            barcode: row.barcode.trim(),
            stock: whole(`Stock of ${row.name}`, row.stock),
            // The row replaces the stored variant whole, so an empty figure is left out.
            ...(row.compareAt.trim() === ''
              ? {}
              : { compare_at: money(`Compare-at price of ${row.name}`, row.compareAt) }),
            ...(row.weight.trim() === ''
              ? {}
              : { weight: grams(`Weight of ${row.name}`, row.weight, 'g') }),
          };
        })
      : [],
  };
  if (form.categoryId !== '') {
    const placement = categoryPlacement(tree, form.categoryId);
    body.category_id = placement === null ? form.categoryId : placement.top;
    body.sub_category_id = placement === null || placement.selectedIsTop ? null : form.categoryId;
  }
  return body;
}

/** The create body: the update's fields with the add screen's names. */
export function createBody(
  form: ProductForm,
  tree: readonly CategoryNode[],
  uploadedImages: readonly JsonObject[],
): JsonObject {
  const body = updateBody(form, tree, uploadedImages);
  const created: JsonObject = { publishing_channels: body.sales_channels };
  // Nothing to clear on a new product: the empty fields stay out.
  for (const [key, value] of Object.entries(body)) {
    if (key === 'sales_channels' || key === 'condition' || value === null) continue;
    if (key === 'kra_hs_code' && value === '') continue;
    created[key] = value;
  }
  created.is_physical_product = form.physical;
  return created;
}

/**
 * The edits an offline save can queue, and which form fields they cover. Stock is
 * queued only when it is the product's own: a total derived from variants or locations
 * stays with them (they do not travel offline), so the two never disagree.
 */
export function offlineEdits(form: ProductForm, body: JsonObject): JsonObject {
  const edits: JsonObject = { ...body };
  if (form.hasVariants || form.locations.length > 0) delete edits.stock;
  return edits;
}

/** Which form fields each queued product field carries. */
const FORM_FIELDS_OF: Readonly<Record<string, readonly (keyof ProductForm)[]>> = {
  title: ['title'],
  description: ['description'],
  price: ['price'],
  compare_at: ['compareAt'],
  cost_price: ['cost'],
  tax_inclusive: ['taxInclusive'],
  kra_hs_code: ['hsCode'],
  tags: ['tags'],
  condition: ['condition'],
  stock: ['stock'],
  sku: ['sku'],
  barcode: ['barcode'],
  allow_backorder: ['allowBackorder'],
  status: ['status'],
};

/**
 * The baseline after an offline save: the queued fields take the saved values, every
 * other field keeps its old baseline, so what did not travel still shows as unsaved.
 */
export function baselineAfterOffline(
  baseline: ProductForm,
  form: ProductForm,
  queued: readonly string[],
): ProductForm {
  const next: ProductForm = { ...baseline };
  for (const field of queued) {
    for (const key of FORM_FIELDS_OF[field] ?? []) {
      (next as unknown as Record<string, unknown>)[key] = form[key];
    }
  }
  return next;
}

/**
 * The add screen's form for a copy of a stored product: everything but what must stay
 * unique in the store (SKU and barcodes, the backend refuses a repeated barcode) and the
 * stock, which belongs to the original. The copy starts as a draft.
 */
export function duplicateForm(product: JsonObject, makeId: () => string = newRowId): ProductForm {
  const form = formFromProduct(product, makeId);
  return {
    ...form,
    title: `${form.title} (copy)`,
    sku: '',
    barcode: '',
    stock: '0',
    status: 'draft',
    locations: [],
    variants: form.variants.map((row) => ({
      ...row,
      localId: makeId(),
      stored: false,
      sku: '',
      barcode: '',
      stock: '0',
      kept: { ...row.kept },
    })),
  };
}
