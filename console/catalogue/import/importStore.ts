/**
 * The product import shared by the Products tab's import dialog and the import screen:
 * the file's table, the column mapping, the checks' errors, the step and the outcome.
 */
import { create } from 'zustand';
import { apiErrorText, productAPI } from '../../core/api';
import { autoMap, withColumn, type ColumnMapping } from './columnMapping';
import type { CsvTable } from './csvTable';
import { importPlan, productLimitError, runImport, type ImportResult } from './importPlan';
import { groupRows, type RowGroups } from './importRows';
import { validateTable, type CellError } from './importValidation';

export { PRODUCT_FIELDS } from './productFields';

export type ImportStep = 0 | 1 | 2;

export interface ImportState {
  csvText: string;
  headers: readonly string[];
  rows: readonly (readonly string[])[];
  mapping: ColumnMapping;
  /** The rows grouped into products under the current mapping. */
  groups: RowGroups;
  errors: readonly CellError[];
  /** True while the rows are being checked again after a mapping change. */
  checking: boolean;
  fileName: string;
  step: ImportStep;
  importing: boolean;
  /** Percentage of the products created so far, while importing. */
  progress: number;
  result: ImportResult | null;
}

const NO_GROUPS: RowGroups = { groups: [], productRowOf: new Int32Array(0) };

const initialState: ImportState = {
  csvText: '',
  headers: [],
  rows: [],
  mapping: {},
  groups: NO_GROUPS,
  errors: [],
  checking: false,
  fileName: '',
  step: 0,
  importing: false,
  progress: 0,
  result: null,
};

export const useImportStore = create<ImportState>()(() => initialState);

/** A file the import will not take, with the reason to show. */
export class ImportFileError extends Error {
  override readonly name = 'ImportFileError';
}

export function importTable(state: Pick<ImportState, 'headers' | 'rows'>): CsvTable {
  return { headers: state.headers, rows: state.rows };
}

// Each check takes a number; only the newest one's errors are kept, so the result of a
// check started before a later mapping change never lands.
let latestCheck = 0;

/**
 * Reads, maps and checks the file, then starts at the mapping step. Rejects with an
 * ImportFileError (the store unchanged) when the text is not a readable CSV, holds no rows
 * under its headings (the screen would have nothing to show) or holds more products than
 * one import may create.
 */
export async function loadCSV(csvText: string, fileName: string): Promise<void> {
  const check = ++latestCheck;
  // The parser loads with the first file, not with the Products tab.
  const { readCsvTable, CsvReadError } = await import('./csvTable');
  let table: CsvTable;
  try {
    table = await readCsvTable(csvText);
  } catch (error) {
    if (error instanceof CsvReadError) throw new ImportFileError(error.message);
    throw error;
  }
  if (table.rows.length === 0) {
    throw new ImportFileError(
      'This file has no rows under its heading row: add your products, one row each.',
    );
  }
  const mapping = autoMap(table.headers);
  const groups = groupRows(table, mapping);
  const limit = productLimitError(groups.groups.length);
  if (limit !== null) throw new ImportFileError(limit);
  const errors = await validateTable(table, mapping, groups);
  if (check !== latestCheck) return;
  useImportStore.setState({
    ...initialState,
    csvText,
    fileName,
    headers: table.headers,
    rows: table.rows,
    mapping,
    groups,
    errors,
  });
}

/** Checks every row again under the current mapping. */
export async function revalidate(): Promise<void> {
  const check = ++latestCheck;
  const state = useImportStore.getState();
  const table = importTable(state);
  const groups = groupRows(table, state.mapping);
  useImportStore.setState({ groups, checking: true });
  const errors = await validateTable(table, state.mapping, groups);
  if (check !== latestCheck) return;
  useImportStore.setState({ errors, checking: false });
}

/** `fieldKey` fed by the column at `column`, or by none; then the rows are checked again. */
export function setMapping(fieldKey: string, column: number | null): Promise<void> {
  useImportStore.setState((state) => ({ mapping: withColumn(state.mapping, fieldKey, column) }));
  return revalidate();
}

export function setStep(step: ImportStep): void {
  useImportStore.setState({ step });
}

export function reset(): void {
  ++latestCheck;
  useImportStore.setState(initialState);
}

export function setImporting(importing: boolean): void {
  useImportStore.setState({ importing });
}

export function setResult(result: ImportResult | null): void {
  useImportStore.setState({ result });
}

function backendError(error: unknown): string | null {
  const text = apiErrorText(error, '');
  return text === '' ? null : text;
}

/**
 * Creates the products of the checked file one at a time through `productAPI.create`,
 * leaving out those with errors, and stores the outcome. Refuses a file over the limit
 * of products, whatever the mapping has become since it was loaded.
 */
export async function startImport(): Promise<void> {
  const state = useImportStore.getState();
  if (state.importing || state.checking) return;
  const table = importTable(state);
  const limit = productLimitError(state.groups.groups.length);
  if (limit !== null) throw new ImportFileError(limit);
  const plan = importPlan(table, state.mapping, state.groups, state.errors);
  useImportStore.setState({ importing: true, progress: 0 });
  try {
    const result = await runImport(
      table,
      state.mapping,
      state.groups,
      plan,
      (body) => productAPI.create(body),
      backendError,
      (progress) => {
        useImportStore.setState({ progress });
      },
    );
    useImportStore.setState({ result });
  } finally {
    useImportStore.setState({ importing: false });
  }
}
