/**
 * Reads a CSV file's text into a heading row and data rows with Papa Parse: quoted cells
 * keep their commas, doubled quotes and line breaks. The text is read in slices, giving
 * the window back between them, so a long supplier sheet never freezes the screen.
 */
import Papa, { type ParseError } from 'papaparse';
import { yieldToScreen } from './slices';

export interface CsvTable {
  readonly headers: readonly string[];
  readonly rows: readonly (readonly string[])[];
}

/** The file is not a CSV this screen can trust, with what is wrong and where. */
export class CsvReadError extends Error {
  override readonly name = 'CsvReadError';
}

/** About 250 rows of a typical product sheet per slice: a few milliseconds of work. */
const SLICE_CHARACTERS = 64 * 1024;

// Cells the console's CSV writer guarded against spreadsheet formulas (a leading
// apostrophe before =, +, -, @, tab or carriage return) read back as they were written.
const GUARDED_CELL = /^'[=+\-@\t\r]/;

function cellValue(cell: string): string {
  const trimmed = cell.trim();
  return GUARDED_CELL.test(trimmed) ? trimmed.slice(1) : trimmed;
}

/**
 * `rowsBefore` rows were read before this slice; Papa counts rows within the slice. Rows
 * are named as the review table numbers them: the first row under the headings is row 1.
 */
function readError(error: ParseError, rowsBefore: number): CsvReadError {
  const row = error.row === undefined ? '' : ` (row ${rowsBefore + error.row})`;
  if (error.code === 'MissingQuotes') {
    return new CsvReadError(
      `A quoted cell is never closed${row}: add the missing double quote (").`,
    );
  }
  return new CsvReadError(`The file could not be read${row}: ${error.message}.`);
}

/**
 * The heading row and the data rows of `text`. Line breaks of any kind (CRLF, LF, CR)
 * end a row outside quotes; rows that hold nothing but blanks and commas are dropped;
 * every cell is trimmed. A quote left open would swallow the rest of the file into one
 * cell, so it rejects with a CsvReadError naming the row instead.
 */
export function readCsvTable(text: string): Promise<CsvTable> {
  // One kind of line break, so a file that mixes them never has rows run together.
  const uniform = text.replace(/\r\n?/g, '\n');
  const rows: string[][] = [];
  return new Promise((resolve, reject) => {
    let failed = false;
    Papa.parse<string[]>(uniform, {
      delimiter: ',',
      newline: '\n',
      quoteChar: '"',
      skipEmptyLines: 'greedy',
      chunkSize: SLICE_CHARACTERS,
      chunk(results, parser) {
        const problem = results.errors.find((error) => error.type === 'Quotes');
        if (problem !== undefined) {
          failed = true;
          parser.abort();
          reject(readError(problem, rows.length));
          return;
        }
        for (const row of results.data) rows.push(row.map(cellValue));
        parser.pause();
        void yieldToScreen().then(() => {
          parser.resume();
        });
      },
      complete() {
        if (failed) return;
        const [headers = [], ...data] = rows;
        resolve({ headers, rows: data });
      },
    });
  });
}
