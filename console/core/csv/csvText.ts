/**
 * The one CSV writer of the console: every file the seller exports is written here, so
 * that quoting and the guard against spreadsheet formulas are the same in each of them.
 */

/** A number written with a fixed count of decimals, as money columns are ("1630.00"). */
export interface FixedDecimal {
  readonly fixed: number;
  readonly digits: number;
}

/** Text is written guarded; numbers (plain or fixed) are written as they are. */
export type CsvCell = string | number | FixedDecimal;

export const CSV_MEDIA_TYPE = 'text/csv;charset=utf-8;';

/** `value` with `digits` decimals (2 by default), written as a number. */
export function fixedDecimal(value: number, digits = 2): FixedDecimal {
  return { fixed: value, digits };
}

/**
 * A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a carriage
 * return as a formula, so a product titled or a buyer named "=HYPERLINK(...)" could act
 * on the seller's machine when the file is opened. Text cells starting so get a leading
 * apostrophe, which spreadsheets show as plain text; numbers are written as they are.
 */
function neutralised(text: string): string {
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

function cellText(cell: CsvCell): string {
  if (typeof cell === 'string') return neutralised(cell);
  if (typeof cell === 'number') return String(cell);
  return cell.fixed.toFixed(cell.digits);
}

function quoted(text: string): string {
  return `"${text.replaceAll('"', '""')}"`;
}

/** Every field quoted (inner quotes doubled), fields joined by commas, lines by a line feed. */
export function csvText(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map((cell) => quoted(cellText(cell))).join(',')).join('\n');
}

/** "<prefix>-YYYY-MM-DD.csv" with the UTC date. */
export function datedCsvName(prefix: string, at: Date): string {
  return `${prefix}-${at.toISOString().slice(0, 10)}.csv`;
}
