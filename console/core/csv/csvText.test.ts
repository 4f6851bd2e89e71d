import { describe, expect, it } from 'vitest';
import { csvText, datedCsvName, fixedDecimal, type CsvCell } from './csvText';

describe('csvText', () => {
  it.each<[string, CsvCell, string]>([
    ['plain text', 'Sukuma wiki', '"Sukuma wiki"'],
    ['a comma stays in its field', 'Rice, 5kg', '"Rice, 5kg"'],
    ['inner quotes are doubled', 'Mama "Mboga"', '"Mama ""Mboga"""'],
    ['a line break stays in its field', 'Shop\nNairobi', '"Shop\nNairobi"'],
    ['a formula with "="', '=HYPERLINK("http://x")', `"'=HYPERLINK(""http://x"")"`],
    ['a formula with "+"', '+254 700', `"'+254 700"`],
    ['a formula with "-"', '-2+3', `"'-2+3"`],
    ['a formula with "@"', '@SUM(A1)', `"'@SUM(A1)"`],
    ['a leading tab', '\t=1', `"'\t=1"`],
    ['a leading carriage return', '\r=1', `"'\r=1"`],
    ['"=" later in the text is harmless', 'a=b', '"a=b"'],
    ['empty text', '', '""'],
    ['a negative number stays a number', -3, '"-3"'],
    ['a decimal number as it is', 95.5, '"95.5"'],
    ['a fixed decimal', fixedDecimal(1630), '"1630.00"'],
    ['a negative fixed decimal stays a number', fixedDecimal(-12.5), '"-12.50"'],
  ])('%s', (_case, cell, written) => {
    expect(csvText([[cell]])).toBe(written);
  });

  it('joins fields by commas and lines by line feeds, with no line feed at the end', () => {
    expect(
      csvText([
        ['Customer', 'Total'],
        ['Amina', 1],
        ['Baraka', 2],
      ]),
    ).toBe('"Customer","Total"\n"Amina","1"\n"Baraka","2"');
  });

  it('writes nothing for no rows', () => {
    expect(csvText([])).toBe('');
  });
});

it.each([
  ['2026-03-04T12:00:00.000Z', 'orders-2026-03-04.csv'],
  // 01:30 in Nairobi is still the previous day in UTC.
  ['2026-03-04T22:30:00.000Z', 'orders-2026-03-04.csv'],
])('names the file with the UTC date at %s', (at, name) => {
  expect(datedCsvName('orders', new Date(at))).toBe(name);
});
