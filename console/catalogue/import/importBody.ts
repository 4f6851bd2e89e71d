/** The `productAPI.create` body of one product of the file, as the backend's product route takes it. */
import { readFlag, readNumber, readWhole } from './cellValues';
import type { ColumnMapping } from './columnMapping';
import type { CsvTable } from './csvTable';
import {
  cellOf,
  hasOptionValue,
  optionName,
  type ProductGroup,
  type RowGroups,
} from './importRows';
import { OPTION_NUMBERS } from './productFields';

export type ProductBody = Record<string, unknown>;

const TEXT_FIELDS = [
  'short_desc',
  'brand_name',
  'barcode_type',
  'tax_class',
  'shipping_class',
  'ships_from',
  'return_policy',
] as const;
const NUMBER_FIELDS = ['compare_at', 'cost_price', 'weight'] as const;
const WHOLE_FIELDS = ['low_stock_alert', 'min_order_qty', 'max_order_qty'] as const;
const FLAG_FIELDS = ['tax_inclusive', 'free_shipping', 'allow_backorder'] as const;
const DIMENSIONS = ['length', 'width', 'height'] as const;

/** A row's stock: a whole number, 0 when the cell holds none. */
function stockOf(table: CsvTable, mapping: ColumnMapping, row: number): number {
  return readWhole(cellOf(table, mapping, row, 'stock')) ?? 0;
}

function variantOf(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  row: number,
  productPrice: number,
): ProductBody {
  const cell = (key: string) => cellOf(table, mapping, row, key);
  const options: Record<string, string> = {};
  const values: string[] = [];
  for (const n of OPTION_NUMBERS) {
    const name = optionName(table, mapping, groups, row, n);
    const value = cell(`option${n}_value`);
    if (name !== '' && value !== '') {
      options[name] = value;
      values.push(value);
    }
  }
  const variant: ProductBody = {
    name: values.join(' / '),
    options,
    price: readNumber(cell('price')) ?? productPrice,
    stock: stockOf(table, mapping, row),
    is_active: true,
  };
  for (const key of ['sku', 'barcode'] as const) if (cell(key) !== '') variant[key] = cell(key);
  for (const key of ['weight', 'compare_at', 'cost_price'] as const) {
    const value = readNumber(cell(key));
    if (value !== null) variant[key] = value;
  }
  return variant;
}

/**
 * The product of `group`. Each of its rows with an option value is a variant (the
 * product row included); with variants, the product's stock is theirs summed, and the
 * product row's SKU and barcode belong to its variant, not to the product as well (the
 * backend refuses a barcode a product repeats).
 */
export function productBody(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  group: ProductGroup,
): ProductBody {
  const row = group.productRow;
  const cell = (key: string) => cellOf(table, mapping, row, key);
  const price = readNumber(cell('price')) ?? 0;
  const body: ProductBody = {
    title: cell('title'),
    description: cell('description'),
    price,
    currency: cell('currency') || 'KES',
    stock: stockOf(table, mapping, row),
    condition: cell('condition') || 'new',
    status: cell('status') || 'draft',
  };
  // The storefront address the seller chose; without one the backend derives it from the title.
  if (cell('handle') !== '') body.handle = cell('handle');
  for (const key of TEXT_FIELDS) if (cell(key) !== '') body[key] = cell(key);
  for (const key of NUMBER_FIELDS) {
    const value = readNumber(cell(key));
    if (value !== null) body[key] = value;
  }
  for (const key of WHOLE_FIELDS) {
    const value = readWhole(cell(key));
    if (value !== null) body[key] = value;
  }
  for (const key of FLAG_FIELDS) if (cell(key) !== '') body[key] = readFlag(cell(key));
  if (DIMENSIONS.some((key) => cell(key) !== '')) {
    body.dimensions = Object.fromEntries(
      DIMENSIONS.map((key) => [key, readNumber(cell(key)) ?? 0]),
    );
  }
  if (cell('tags') !== '') {
    body.tags = cell('tags')
      .split(',')
      .map((tag) => tag.trim())
      .filter((tag) => tag !== '');
  }
  if (cell('seo_title') !== '' || cell('seo_description') !== '') {
    body.seo = { meta_title: cell('seo_title'), meta_description: cell('seo_description') };
  }

  const variantRows = [row, ...group.variantRows].filter((variantRow) =>
    hasOptionValue(table, mapping, variantRow),
  );
  if (variantRows.length > 0) {
    body.variants = variantRows.map((variantRow) =>
      variantOf(table, mapping, groups, variantRow, price),
    );
    body.stock = variantRows.reduce(
      (sum, variantRow) => sum + stockOf(table, mapping, variantRow),
      0,
    );
  } else {
    for (const key of ['sku', 'barcode'] as const) if (cell(key) !== '') body[key] = cell(key);
  }
  return body;
}
