import { describe, expect, it } from 'vitest';
import { datedCsvName, productsCsv, rowsToExport } from './productCsv';
import { parseProducts } from './productRecord';

const HEADING = '"Title","Status","Inventory","Price","Category","Vendor"';

describe('productsCsv', () => {
  it.each([
    [
      'a comma and quotes stay in one cell',
      {
        title: 'Rice, "Pishori" 5kg',
        status: 'active',
        stock: 6,
        price: 1050,
        category_id: 'food',
        brand_name: 'Mwea',
      },
      '"Rice, ""Pishori"" 5kg","active","6","1050","Groceries","Mwea"',
    ],
    [
      'absent stock, category and vendor',
      { title: 'Soap', status: 'draft', price: 95.5 },
      '"Soap","draft","0","95.5","—","—"',
    ],
    [
      'a formula-looking title is kept as text',
      { title: '=HYPERLINK("http://x")', status: 'active', price: 1 },
      `"'=HYPERLINK(""http://x"")","active","0","1","—","—"`,
    ],
    [
      'a vendor starting with @ or + is kept as text',
      { title: 'Tea', brand_name: '@brand', status: '+x', price: 2 },
      `"Tea","'+x","0","2","—","'@brand"`,
    ],
    [
      'negative stock stays a number',
      { title: 'Oil', stock: -3, price: 330 },
      '"Oil","","-3","330","—","—"',
    ],
  ])('%s', (_case, row, line) => {
    const csv = productsCsv(
      parseProducts([{ _id: 'p', ...row }]),
      new Map([['food', 'Groceries']]),
    );
    expect(csv).toBe(`${HEADING}\n${line}`);
  });
});

describe('rowsToExport', () => {
  const shown = parseProducts([{ _id: 'a' }, { _id: 'b' }, { _id: 'c' }]);

  it('exports the selected rows that are shown', () => {
    // "d" was selected, then hidden by a search.
    expect(rowsToExport(shown, new Set(['a', 'c', 'd'])).map((row) => row._id)).toEqual(['a', 'c']);
  });

  it('exports every shown row when nothing is selected', () => {
    expect(rowsToExport(shown, new Set())).toHaveLength(3);
  });
});

it('names the file with the UTC date', () => {
  expect(datedCsvName('products', new Date('2026-01-05T23:30:00-03:00'))).toBe(
    'products-2026-01-06.csv',
  );
});
