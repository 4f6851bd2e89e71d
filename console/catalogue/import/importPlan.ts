/**
 * What an import will do with the checked file: the products it creates, and the ones it
 * leaves out. A product is left out whole when any of its rows has an error, so the
 * store never gets a product with some of its variants missing.
 */
import type { ColumnMapping } from './columnMapping';
import type { CsvTable } from './csvTable';
import { productBody } from './importBody';
import { hasOptionValue, type ProductGroup, type RowGroups } from './importRows';
import type { CellError } from './importValidation';
import { MAX_PRODUCTS_PER_IMPORT } from './productFields';

export interface SkippedProduct {
  readonly group: ProductGroup;
  /** The product's first error, whichever of its rows has it. */
  readonly error: CellError;
}

export interface ImportPlan {
  readonly toCreate: readonly ProductGroup[];
  readonly skipped: readonly SkippedProduct[];
  /** Rows with an error above the first product row: they belong to no product. */
  readonly strayErrors: readonly CellError[];
  /** Variants of the products to create. */
  readonly variants: number;
  readonly rowsWithErrors: number;
  /** Rows without an error of their own, left out with their product. */
  readonly rowsLeftOutWithProduct: number;
}

export function importPlan(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  errors: readonly CellError[],
): ImportPlan {
  const firstErrorOfRow = new Map<number, CellError>();
  for (const error of errors)
    if (!firstErrorOfRow.has(error.row)) firstErrorOfRow.set(error.row, error);

  const toCreate: ProductGroup[] = [];
  const skipped: SkippedProduct[] = [];
  let variants = 0;
  let rowsLeftOutWithProduct = 0;
  for (const group of groups.groups) {
    const rows = [group.productRow, ...group.variantRows];
    const error = rows.map((row) => firstErrorOfRow.get(row)).find((found) => found !== undefined);
    if (error === undefined) {
      toCreate.push(group);
      variants += rows.filter((row) => hasOptionValue(table, mapping, row)).length;
    } else {
      skipped.push({ group, error });
      rowsLeftOutWithProduct += rows.filter((row) => !firstErrorOfRow.has(row)).length;
    }
  }
  const strayErrors = [...firstErrorOfRow.values()].filter(
    (error) => (groups.productRowOf[error.row] ?? -1) < 0,
  );
  return {
    toCreate,
    skipped,
    strayErrors,
    variants,
    rowsWithErrors: firstErrorOfRow.size,
    rowsLeftOutWithProduct,
  };
}

/** The message when the file holds more products than one import may create, else null. */
export function productLimitError(products: number): string | null {
  if (products <= MAX_PRODUCTS_PER_IMPORT) return null;
  return `This file holds ${products.toLocaleString('en-US')} products. Import at most ${MAX_PRODUCTS_PER_IMPORT.toLocaleString('en-US')} products at a time: split the file and import each part.`;
}

export interface ImportResult {
  readonly success: number;
  readonly failed: number;
  /** One line per product (or stray row) not imported, in file order. */
  readonly errors: readonly string[];
  /** The rows not imported, with the reason for each, for the file the seller can fix. */
  readonly rowsNotImported: readonly { readonly row: number; readonly reason: string }[];
}

/** Creates a product from a body; rejects with the backend's error. */
export type CreateProduct = (body: Record<string, unknown>) => Promise<unknown>;

function rowLine(row: number, title: string, message: string): string {
  return title === '' ? `Row ${row + 1}: ${message}` : `Row ${row + 1} "${title}": ${message}`;
}

function errorMessage(error: unknown, backendError: (error: unknown) => string | null): string {
  const fromBackend = backendError(error);
  if (fromBackend !== null) return fromBackend;
  if (error instanceof Error && error.message !== '') return error.message;
  return 'Unknown error';
}

interface Failure {
  /** The row the line names: the product's row, or the stray row itself. */
  readonly row: number;
  readonly line: string;
  readonly reason: string;
  /** Every row left out: a product's rows, or the stray row alone. */
  readonly rows: readonly number[];
  readonly isProduct: boolean;
}

/**
 * Creates the plan's products one at a time, in file order; a failure is counted and
 * recorded and the import goes on. Products left out for errors in the file count as not
 * imported, with their first error. `onProgress` gets the percentage of products done.
 */
export async function runImport(
  table: CsvTable,
  mapping: ColumnMapping,
  groups: RowGroups,
  plan: ImportPlan,
  create: CreateProduct,
  backendError: (error: unknown) => string | null,
  onProgress: (percent: number) => void,
): Promise<ImportResult> {
  const failures: Failure[] = [];
  const productFailure = (group: ProductGroup, reason: string): Failure => {
    const title =
      mapping.title === undefined ? '' : (table.rows[group.productRow]?.[mapping.title] ?? '');
    return {
      row: group.productRow,
      line: rowLine(group.productRow, title, reason),
      reason,
      rows: [group.productRow, ...group.variantRows],
      isProduct: true,
    };
  };
  for (const { group, error } of plan.skipped) {
    const where = error.row === group.productRow ? '' : ` (row ${error.row + 1})`;
    failures.push(productFailure(group, `${error.message}${where}`));
  }
  for (const error of plan.strayErrors) {
    failures.push({
      row: error.row,
      line: rowLine(error.row, '', error.message),
      reason: error.message,
      rows: [error.row],
      isProduct: false,
    });
  }

  let success = 0;
  let done = 0;
  for (const group of plan.toCreate) {
    try {
      await create(productBody(table, mapping, groups, group));
      success++;
    } catch (error) {
      failures.push(productFailure(group, errorMessage(error, backendError)));
    }
    done++;
    onProgress((done / plan.toCreate.length) * 100);
  }

  failures.sort((a, b) => a.row - b.row);
  return {
    success,
    failed: failures.filter((failure) => failure.isProduct).length,
    errors: failures.map((failure) => failure.line),
    rowsNotImported: failures.flatMap((failure) =>
      failure.rows.map((row) => ({ row, reason: failure.reason })),
    ),
  };
}
