/**
 * What a device has stored of a sync table, read past the table store: the rows in the
 * order they load, or null when the table has no stored row (as after a sign-out).
 */
import type { tableRows as TableRows } from '../storage/syncStorage';
import type { Row } from '../tables/rows';

/** `tableRows` is the sync storage module's, of the console under test. */
export async function readStoredTable(
  tableRows: typeof TableRows,
  table: string,
): Promise<Row[] | null> {
  const found: { at: number; row: Row }[] = [];
  let after: string | null = null;
  for (;;) {
    const page = await tableRows.readPage(table, after, 1000);
    if (page === null) throw new Error(`the rows of ${table} could not be read`);
    for (const stored of page) found.push({ at: stored.at, row: JSON.parse(stored.text) as Row });
    const last = page.at(-1);
    if (last === undefined) break;
    after = last.id;
  }
  found.sort((a, b) => a.at - b.at);
  return found.length === 0 ? null : found.map((entry) => entry.row);
}
