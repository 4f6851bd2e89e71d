/**
 * The stored text of a sync table, `{"rows":[...]}` with the rows in map order, made
 * without stringifying the whole table on every flush: each row's JSON text is kept for
 * as long as the row object lives. Rows are replaced, never changed in place (merges and
 * local changes build new objects), so a row object always has the text it had first.
 */
import type { Row } from './rows';
import type { WorkSlices } from './workSlices';

const rowTexts = new WeakMap<Row, string>();

/**
 * The table's text, exactly as `JSON.stringify({ rows })` would make it, as pieces to be
 * stored in order: joining them would make one string of tens of megabytes on the page.
 * Only rows not seen before are stringified, and the page gets its turn whenever a slice
 * runs out.
 */
export async function tableTextParts(rows: Iterable<Row>, slices: WorkSlices): Promise<string[]> {
  const parts: string[] = ['{"rows":['];
  for (const row of rows) {
    let text = rowTexts.get(row);
    if (text === undefined) {
      if (slices.sliceUsedUp()) await slices.nextSlice();
      text = JSON.stringify(row);
      rowTexts.set(row, text);
    }
    if (parts.length > 1) parts.push(',');
    parts.push(text);
  }
  parts.push(']}');
  return parts;
}
