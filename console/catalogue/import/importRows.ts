/**
 * The file's rows as products: a row with a title starts a product, the rows under it
 * without a title continue it (its variants), and a cell is read through the mapping.
 */
import type { ColumnMapping } from './columnMapping';
import type { CsvTable } from './csvTable';
import { OPTION_NUMBERS } from './productFields';

/** A product's row and the continuation rows under it, as indexes into the table's rows. */
export interface ProductGroup {
  readonly productRow: number;
  readonly variantRows: readonly number[];
}

export interface RowGroups {
  readonly groups: readonly ProductGroup[];
  /** For every row, the index of the product row it belongs to; -1 above the first product. */
  readonly productRowOf: Int32Array;
}

/** The trimmed cell of `fieldKey` in row `row`; empty when the field has no column. */
export function cellOf(
  table: CsvTable,
  mapping: ColumnMapping,
  row: number,
  fieldKey: string,
): string {
  const column = mapping[fieldKey];
  if (column === undefined) return '';
  return table.rows[row]?.[column] ?? '';
}

export function groupRows(table: CsvTable, mapping: ColumnMapping): RowGroups {
  const productRowOf = new Int32Array(table.rows.length).fill(-1);
  const groups: { productRow: number; variantRows: number[] }[] = [];
  let current: { productRow: number; variantRows: number[] } | undefined;
  for (let row = 0; row < table.rows.length; row++) {
    if (cellOf(table, mapping, row, 'title') !== '') {
      current = { productRow: row, variantRows: [] };
      groups.push(current);
    } else {
      current?.variantRows.push(row);
    }
    if (current !== undefined) productRowOf[row] = current.productRow;
  }
  return { groups, productRowOf };
}

/** A row without a title that carries a handle under a product row continues that product. */
export function isContinuationRow(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  row: number,
): boolean {
  return (
    cellOf(table, mapping, row, 'title') === '' &&
    cellOf(table, mapping, row, 'handle') !== '' &&
    (groups.productRowOf[row] ?? -1) >= 0
  );
}

/**
 * Option `n`'s name for `row`: its own, else its product row's, since a continuation
 * row commonly repeats only the values ("Medium" under a product row naming "Size").
 */
export function optionName(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  row: number,
  n: (typeof OPTION_NUMBERS)[number],
): string {
  const own = cellOf(table, mapping, row, `option${n}_name`);
  if (own !== '') return own;
  const productRow = groups.productRowOf[row] ?? -1;
  return productRow >= 0 && productRow !== row
    ? cellOf(table, mapping, productRow, `option${n}_name`)
    : '';
}

/** Whether the row names a variant of its own: at least one option value. */
export function hasOptionValue(table: CsvTable, mapping: ColumnMapping, row: number): boolean {
  return OPTION_NUMBERS.some((n) => cellOf(table, mapping, row, `option${n}_value`) !== '');
}

/** Products are rows with a title; variants rows with a handle but no title. */
export function fileCounts(
  table: CsvTable,
  mapping: ColumnMapping,
): { products: number; variants: number } {
  let products = 0;
  let variants = 0;
  for (let row = 0; row < table.rows.length; row++) {
    if (cellOf(table, mapping, row, 'title') !== '') products++;
    else if (cellOf(table, mapping, row, 'handle') !== '') variants++;
  }
  return { products, variants };
}
