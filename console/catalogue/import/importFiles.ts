/** The files the import offers: the sample to fill in, and the rows that were not imported. */
import { csvText } from '../../core/csv/csvText';
import type { CsvTable } from './csvTable';
import type { ImportResult } from './importPlan';

export const SAMPLE_FILE_NAME = 'kovrin-products-sample.csv';
export const NOT_IMPORTED_FILE_NAME = 'kovrin-products-not-imported.csv';

export const SAMPLE_HEADINGS = [
  'Title',
  'Handle',
  'Description',
  'Short Description',
  'Brand Name',
  'Tags',
  'Condition',
  'Status',
  'SKU',
  'Barcode',
  'Barcode Type',
  'Option1 Name',
  'Option1 Value',
  'Option2 Name',
  'Option2 Value',
  'Option3 Name',
  'Option3 Value',
  'Price',
  'Compare-at Price',
  'Cost Price',
  'Currency',
  'Tax Class',
  'Tax Inclusive',
  'Stock',
  'Low Stock Alert',
  'Weight (grams)',
  'Length (cm)',
  'Width (cm)',
  'Height (cm)',
  'Shipping Class',
  'Free Shipping',
  'Ships From',
  'Min Order Qty',
  'Max Order Qty',
  'Allow Backorder',
  'Return Policy',
  'Product Image URL',
  'Image Position',
  'Image Alt Text',
  'Variant Image URL',
  'SEO Title',
  'SEO Description',
] as const;

type SampleRow = Partial<Record<(typeof SAMPLE_HEADINGS)[number], string>>;

const HANDLE = 'example-cotton-t-shirt';

// One T-shirt in two sizes and colours: the product row, then continuation rows that
// leave the title empty and repeat the handle, each with its own identifiers and stock.
const SAMPLE_ROWS: readonly SampleRow[] = [
  {
    Title: 'Cotton T-Shirt',
    Handle: HANDLE,
    Description: '<p>A soft, breathable T-shirt in 100% cotton.</p>',
    'Short Description': 'Soft everyday cotton T-shirt',
    'Brand Name': 'Kovrin Basics',
    Tags: 'clothing, t-shirt, cotton',
    Condition: 'new',
    Status: 'active',
    SKU: 'TSHIRT-S-WHT',
    Barcode: '6161234500011',
    'Barcode Type': 'EAN',
    'Option1 Name': 'Size',
    'Option1 Value': 'Small',
    'Option2 Name': 'Color',
    'Option2 Value': 'White',
    Price: '1500',
    'Compare-at Price': '1800',
    'Cost Price': '900',
    Currency: 'KES',
    'Tax Class': 'standard',
    'Tax Inclusive': 'true',
    Stock: '20',
    'Low Stock Alert': '5',
    'Weight (grams)': '180',
    'Length (cm)': '30',
    'Width (cm)': '25',
    'Height (cm)': '2',
    'Shipping Class': 'standard',
    'Free Shipping': 'false',
    'Ships From': 'Nairobi',
    'Min Order Qty': '1',
    'Max Order Qty': '10',
    'Allow Backorder': 'false',
    'Return Policy': '14_days',
    'Product Image URL': 'https://example.com/images/t-shirt-white.jpg',
    'Image Position': '1',
    'Image Alt Text': 'White cotton T-shirt',
    'SEO Title': 'Cotton T-Shirt | Kovrin Basics',
    'SEO Description': 'A soft, breathable cotton T-shirt for every day.',
  },
  {
    Handle: HANDLE,
    SKU: 'TSHIRT-M-WHT',
    Barcode: '6161234500028',
    'Option1 Name': 'Size',
    'Option1 Value': 'Medium',
    'Option2 Name': 'Color',
    'Option2 Value': 'White',
    Price: '1500',
    'Compare-at Price': '1800',
    'Cost Price': '900',
    Currency: 'KES',
    Stock: '15',
    'Weight (grams)': '190',
  },
  {
    Handle: HANDLE,
    SKU: 'TSHIRT-M-BLK',
    Barcode: '6161234500035',
    'Option1 Name': 'Size',
    'Option1 Value': 'Medium',
    'Option2 Name': 'Color',
    'Option2 Value': 'Black',
    Price: '1600',
    'Compare-at Price': '1900',
    'Cost Price': '950',
    Currency: 'KES',
    Stock: '10',
    'Weight (grams)': '190',
    'Variant Image URL': 'https://example.com/images/t-shirt-black.jpg',
  },
];

export function sampleCsv(): string {
  return csvText([
    [...SAMPLE_HEADINGS],
    ...SAMPLE_ROWS.map((row) => SAMPLE_HEADINGS.map((heading) => row[heading] ?? '')),
  ]);
}

/**
 * The rows that were not imported, as they stood in the file, with the reason in a last
 * "Error" column: the seller fixes them and imports this file alone, so nothing that was
 * imported is created twice.
 */
export function rowsNotImportedCsv(table: CsvTable, result: ImportResult): string {
  return csvText([
    [...table.headers, 'Error'],
    ...result.rowsNotImported.map(({ row, reason }) => [
      ...table.headers.map((_, column) => table.rows[row]?.[column] ?? ''),
      reason,
    ]),
  ]);
}
