/** The checks a row passes before it may become (part of) a product, with their messages. */
import { isFlag, readNumber, readWhole } from './cellValues';
import type { ColumnMapping } from './columnMapping';
import type { CsvTable } from './csvTable';
import {
  cellOf,
  groupRows,
  hasOptionValue,
  isContinuationRow,
  optionName,
  type RowGroups,
} from './importRows';
import { OPTION_NUMBERS, PRODUCT_FIELDS, type ProductField } from './productFields';
import { inSlices, ROWS_PER_SLICE } from './slices';

export interface CellError {
  /** Index into the table's rows (the review table shows it plus one). */
  readonly row: number;
  readonly field: string;
  readonly message: string;
}

const FIELDS_BY_KEY = new Map(PRODUCT_FIELDS.map((field) => [field.key, field]));

function labelOf(key: string): string {
  return FIELDS_BY_KEY.get(key)?.label ?? key;
}

/** The message for a filled cell of `field` that does not hold what the field takes. */
export function valueError(field: ProductField, value: string): string | null {
  switch (field.type.kind) {
    case 'text':
      return null;
    case 'number':
      return readNumber(value) === null ? `${field.label} must be a number` : null;
    case 'whole':
      if (readNumber(value) === null) return `${field.label} must be a number`;
      return readWhole(value) === null ? `${field.label} must be a whole number` : null;
    case 'flag':
      return isFlag(value) ? null : `${field.label} must be true/false`;
    case 'oneOf': {
      const wanted = value.toLowerCase();
      return field.type.values.some((word) => word.toLowerCase() === wanted)
        ? null
        : `Must be: ${field.type.values.join(', ')}`;
    }
  }
}

// A continuation row with any of these but no option value would be a variant without a
// name: the backend refuses it, so it is caught here instead.
const VARIANT_DATA = ['sku', 'barcode', 'price', 'compare_at', 'cost_price', 'stock', 'weight'];

function checkRow(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  row: number,
  out: CellError[],
): void {
  const continuation = isContinuationRow(table, mapping, groups, row);
  const failed = new Set<string>();
  const fail = (field: string, message: string) => {
    if (failed.has(field)) return;
    failed.add(field);
    out.push({ row, field, message });
  };

  for (const field of PRODUCT_FIELDS) {
    const value = cellOf(table, mapping, row, field.key);
    if (value === '') {
      if (field.required && !continuation) fail(field.key, `${field.label} is required`);
      continue;
    }
    const message = valueError(field, value);
    if (message !== null) fail(field.key, message);
  }

  if (continuation) {
    const productRow = groups.productRowOf[row] ?? -1;
    const own = cellOf(table, mapping, row, 'handle');
    const product = cellOf(table, mapping, productRow, 'handle');
    if (product !== '' && own.toLowerCase() !== product.toLowerCase()) {
      fail('handle', `${labelOf('handle')} must match the product row above ("${product}")`);
    }
    if (
      !hasOptionValue(table, mapping, row) &&
      VARIANT_DATA.some((key) => cellOf(table, mapping, row, key) !== '')
    ) {
      fail('option1_value', `${labelOf('option1_value')} is required`);
    }
  }

  for (const n of OPTION_NUMBERS) {
    const value = cellOf(table, mapping, row, `option${n}_value`);
    if (value !== '' && optionName(table, mapping, groups, row, n) === '') {
      fail(`option${n}_name`, `${labelOf(`option${n}_name`)} is required`);
    }
  }
}

/** Every error of the rows start..end-1, appended to `out` in row order. */
export function checkRows(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  start: number,
  end: number,
  out: CellError[],
): void {
  for (let row = start; row < end; row++) checkRow(table, mapping, groups, row, out);
}

/** Every error of the table, checked in slices so the window stays responsive. */
export async function validateTable(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups = groupRows(table, mapping),
): Promise<CellError[]> {
  const errors: CellError[] = [];
  await inSlices(table.rows.length, ROWS_PER_SLICE, (start, end) => {
    checkRows(table, mapping, groups, start, end, errors);
  });
  return errors;
}

/** Row index → field key → message, for the review table. */
export function errorsByRow(
  errors: readonly CellError[],
): ReadonlyMap<number, ReadonlyMap<string, string>> {
  const byRow = new Map<number, Map<string, string>>();
  for (const error of errors) {
    let fields = byRow.get(error.row);
    if (fields === undefined) {
      fields = new Map();
      byRow.set(error.row, fields);
    }
    fields.set(error.field, error.message);
  }
  return byRow;
}
