/** The Products tab's CSV export: which rows, the file's text and its name. */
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

export const CSV_MIME_TYPE = 'text/csv;charset=utf-8;';

/** The selected rows among those shown, or every shown row when nothing is selected. */
export function rowsToExport(
  shown: readonly Product[],
  selected: ReadonlySet<string>,
): readonly Product[] {
  if (selected.size === 0) return shown;
  return shown.filter((product) => selected.has(product._id));
}

/**
 * A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a carriage
 * return as a formula, so a product titled "=HYPERLINK(...)" could act on the seller's
 * machine when the file is opened. Text cells starting so get a leading apostrophe, which
 * spreadsheets show as plain text; numbers are written as they are.
 */
function neutralised(text: string): string {
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

function quoted(cell: string): string {
  return `"${cell.replaceAll('"', '""')}"`;
}

function plainNumber(value: number | null): string {
  return value === null ? '0' : String(value);
}

/** Heading row and one row per product, every cell quoted, rows ended by line feeds. */
export function productsCsv(
  products: readonly Product[],
  categoryNames: ReadonlyMap<string, string>,
): string {
  const rows: string[][] = [[...PRODUCT_CSV_HEADINGS]];
  for (const product of products) {
    rows.push([
      neutralised(product.title),
      neutralised(product.status),
      plainNumber(product.stock),
      plainNumber(product.price),
      neutralised(orDash(categoryNames.get(product.categoryId))),
      neutralised(orDash(product.brandName)),
    ]);
  }
  return rows.map((row) => row.map(quoted).join(',')).join('\n');
}

/** "<prefix>-YYYY-MM-DD.csv" with the UTC date. */
export function datedCsvName(prefix: string, at: Date): string {
  return `${prefix}-${at.toISOString().slice(0, 10)}.csv`;
}
