/**
 * The stored texts of sync table rows, made once per row object: each row's JSON text is
 * kept for as long as the row object lives. Rows are replaced, never changed in place
 * (merges and local changes build new objects), so a row object always has the text it
 * had first.
 */
import type { Row } from './rows';
import type { WorkSlices } from './workSlices';

const rowTexts = new WeakMap<Row, string>();

/** The row's JSON text, exactly as `JSON.stringify(row)` makes it. */
export function rowText(row: Row): string {
  let text = rowTexts.get(row);
  if (text === undefined) {
    text = JSON.stringify(row);
    rowTexts.set(row, text);
  }
  return text;
}

/** Notes the text a row was parsed from, so that writing it back does not stringify it. */
export function rememberRowText(row: Row, text: string): void {
  rowTexts.set(row, text);
}

/**
 * A whole table's text, `{"rows":[...]}` with the rows in the order given, exactly as
 * `JSON.stringify({ rows })` would make it, as pieces to be stored in order (joining them
 * would make one string of tens of megabytes on the page). This is how earlier builds
 * stored a table; the page gets its turn whenever a slice runs out.
 */
export async function tableTextParts(rows: Iterable<Row>, slices: WorkSlices): Promise<string[]> {
  const parts: string[] = ['{"rows":['];
  for (const row of rows) {
    if (!rowTexts.has(row) && slices.sliceUsedUp()) await slices.nextSlice();
    if (parts.length > 1) parts.push(',');
    parts.push(rowText(row));
  }
  parts.push(']}');
  return parts;
}
