/** The Products tab's CSV export: which rows, the file's text and its name. */
import { CSV_MEDIA_TYPE, csvText, type CsvCell } from '../core/csv/csvText';
import { orDash } from './productListView';
import type { Product } from './productRecord';

export const PRODUCT_CSV_HEADINGS = [
  'Title',
  'Status',
  'Inventory',
  'Price',
  'Category',
  'Vendor',
] as const;

export const CSV_MIME_TYPE = CSV_MEDIA_TYPE;
export { datedCsvName } from '../core/csv/csvText';

/** The selected rows among those shown, or every shown row when nothing is selected. */
export function rowsToExport(
  shown: readonly Product[],
  selected: ReadonlySet<string>,
): readonly Product[] {
  if (selected.size === 0) return shown;
  return shown.filter((product) => selected.has(product._id));
}

/** Heading row and one row per product, written by the console's CSV writer. */
export function productsCsv(
  products: readonly Product[],
  categoryNames: ReadonlyMap<string, string>,
): string {
  const rows: CsvCell[][] = [[...PRODUCT_CSV_HEADINGS]];
  for (const product of products) {
    rows.push([
      product.title,
      product.status,
      product.stock,
      product.price ?? 0,
      orDash(categoryNames.get(product.categoryId)),
      orDash(product.brandName),
    ]);
  }
  return csvText(rows);
}
