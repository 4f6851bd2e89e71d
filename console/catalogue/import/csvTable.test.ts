import { describe, expect, it } from 'vitest';
import { CsvReadError, readCsvTable } from './csvTable';

describe('readCsvTable', () => {
  it('keeps a quoted description with commas, quotes and line breaks in one row', async () => {
    const text = [
      'Title,Description,Price',
      '"Kikoi, striped","Hand-woven, 100% cotton.',
      '',
      'Sizes: ""one size""',
      'Wash cold.",1200',
      'Sufuria,Aluminium pot,850',
    ].join('\r\n');
    await expect(readCsvTable(text)).resolves.toEqual({
      headers: ['Title', 'Description', 'Price'],
      rows: [
        ['Kikoi, striped', 'Hand-woven, 100% cotton.\n\nSizes: "one size"\nWash cold.', '1200'],
        ['Sufuria', 'Aluminium pot', '850'],
      ],
    });
  });

  it('reads rows across its slices without splitting a quoted cell at a slice end', async () => {
    // Well over one slice, with a quoted line break in every row.
    const lines = ['Title,Description,Price'];
    for (let n = 0; n < 6000; n++)
      lines.push(`"Item ${n}","Line one, a\nLine ""two"" of ${n}",${n}`);
    const table = await readCsvTable(lines.join('\n'));
    expect(table.rows).toHaveLength(6000);
    table.rows.forEach((row, n) => {
      expect(row).toEqual([`Item ${n}`, `Line one, a\nLine "two" of ${n}`, String(n)]);
    });
  });

  it.each([
    ['a byte order mark', '\ufeffTitle,Price\nTea,200', [['Tea', '200']]],
    [
      'mixed line breaks',
      'Title,Price\r\nTea,200\nSugar,150\rSalt,40',
      [
        ['Tea', '200'],
        ['Sugar', '150'],
        ['Salt', '40'],
      ],
    ],
    ['blank and comma-only lines', 'Title,Price\n\n  \nTea,200\n,,\n', [['Tea', '200']]],
    ['cells trimmed', 'Title,Price\n  Tea  , 200 ', [['Tea', '200']]],
    [
      'a formula guard written by the console undone',
      "Title,Stock\n'=SUM(A1),'-5",
      [['=SUM(A1)', '-5']],
    ],
    [
      'an apostrophe before other text kept',
      "Title,Price\n'Tis the season,5",
      [["'Tis the season", '5']],
    ],
  ])('%s', async (_name, text, rows) => {
    expect((await readCsvTable(text)).rows).toEqual(rows);
  });

  it('refuses a quote left open instead of swallowing the rows after it', async () => {
    const text = 'Title,Price\nTea,200\n"Sugar,150\nSalt,40\n';
    const read = readCsvTable(text);
    await expect(read).rejects.toBeInstanceOf(CsvReadError);
    await expect(read).rejects.toThrow('A quoted cell is never closed (row 2)');
  });

  it('reads an empty file as no headings and no rows', async () => {
    await expect(readCsvTable('\n\n')).resolves.toEqual({ headers: [], rows: [] });
  });
});
