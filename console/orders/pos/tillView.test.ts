import { describe, expect, it } from 'vitest';
import { parseProducts } from '../../catalogue/productRecord';
import {
  customerDisplayName,
  gridColumns,
  gridProducts,
  pickerCustomers,
  stockBadge,
} from './tillView';

const products = parseProducts([
  { _id: 'p1', title: 'sugar 1kg', sku: 'SUG-1', barcode: '6161000000011', collection_ids: ['c1'] },
  { _id: 'p2', title: 'Bread', sku: 'BRD', barcode: '6161000000028', stock: 0 },
  { _id: 'p3', title: 'Apples', sku: 'APL', barcode: '', status: 'draft' },
  { _id: 'p4', title: 'avocado', sku: 'AVO', barcode: '6161000000042', status: 'archived' },
  { _id: 'p5', title: 'Bananas', sku: 'BAN-sug', barcode: '', stock: 4, collection_ids: ['c2'] },
]);

const titles = (list: readonly { title: string }[]) => list.map((product) => product.title);

describe('the till grid', () => {
  it.each([
    [
      'everything sellable, by title whatever the case',
      '',
      null,
      ['Bananas', 'Bread', 'sugar 1kg'],
    ],
    ['search in title and SKU, trimmed and case-blind', '  SUG ', null, ['Bananas', 'sugar 1kg']],
    ['search by barcode', '0000028', null, ['Bread']],
    ['a collection', '', 'c2', ['Bananas']],
    ['a collection and a search', 'sug', 'c1', ['sugar 1kg']],
    ['unsellable products never show, even when searched', 'apples', null, []],
  ])('shows %s', (_, search, collection, expected) => {
    expect(titles(gridProducts(products, search, collection))).toEqual(expected);
  });

  it('answers a search typed, corrected and switched between collections on one list', () => {
    // One products list across keys, the way the till hands it over: each answer must
    // match a fresh search, whatever the searches before it were.
    const list = parseProducts([
      { _id: 'b1', title: 'Bread', sku: 'BRD-W', collection_ids: ['c1'] },
      { _id: 'b2', title: 'bread', sku: 'BRD-B' },
      { _id: 's1', title: 'Sugar', sku: 'SUG', collection_ids: ['c1'] },
      { _id: 's2', title: 'Brown sugar', sku: 'SUG-B' },
    ]);
    const steps: [string, string | null, string[]][] = [
      ['b', null, ['b1', 'b2', 's2']],
      ['br', null, ['b1', 'b2', 's2']],
      ['brd', null, ['b1', 'b2']],
      ['brd-b', null, ['b2']],
      ['br', null, ['b1', 'b2', 's2']],
      ['brx', null, []],
      ['b', null, ['b1', 'b2', 's2']],
      ['b', 'c1', ['b1']],
      ['', 'c1', ['b1', 's1']],
      ['s', 'c1', ['s1']],
      ['s', null, ['s2', 's1']],
    ];
    for (const [search, collection, expected] of steps) {
      expect(
        gridProducts(list, search, collection).map((product) => product._id),
        `search ${JSON.stringify(search)} in ${String(collection)}`,
      ).toEqual(expected);
    }
  });

  it('shows a changed products table, not the list searched before it', () => {
    const before = parseProducts([{ _id: 'p', title: 'Maize flour', sku: 'MZ' }]);
    expect(titles(gridProducts(before, 'maize', null))).toEqual(['Maize flour']);
    const after = parseProducts([
      { _id: 'p', title: 'Maize flour 2kg', sku: 'MZ' },
      { _id: 'q', title: 'Maize meal', sku: 'MM', status: 'draft' },
    ]);
    expect(titles(gridProducts(after, 'maize', null))).toEqual(['Maize flour 2kg']);
  });

  it.each([
    [{ stock: 0 }, 'Out'],
    [{ stock: -2 }, 'Out'],
    [{ stock: 5 }, '5 left'],
    [{ stock: 6 }, null],
    [{}, null],
  ])('badges stock %j as %s', (fields, expected) => {
    const [product] = parseProducts([{ _id: 'x', title: 'X', ...fields }]);
    expect(product === undefined ? 'unparsed' : stockBadge(product)).toBe(expected);
  });

  it.each([
    [0, 10, false, 2],
    [1280, 100, false, 7],
    [1280, 3, false, 3],
    [1280, 1, false, 2],
    [339, 100, false, 2],
    [510, 100, false, 3],
    [1280, 100, true, 5],
    [459, 100, true, 2],
    [690, 100, true, 3],
  ])('fits %i px with %i products (kiosk %s) into %i columns', (width, count, kiosk, expected) => {
    expect(gridColumns(width, count, kiosk)).toBe(expected);
  });
});

describe('the customer picker', () => {
  const rows = [
    { _id: 'c1', first_name: ' Zawadi ', last_name: 'Otieno', email: 'z@example.ke' },
    { _id: 'c2', name: 'Baraka Stores', phone: '0712 345678' },
    { _id: 'c3', email: 'mia@example.ke' },
    { _id: 'c4', phone: '+254700000001' },
    { _id: 'c5' },
  ];

  it.each([
    ['c1', 'Zawadi Otieno'],
    ['c2', 'Baraka Stores'],
    ['c3', 'mia@example.ke'],
    ['c4', '+254700000001'],
    ['c5', 'Unnamed'],
  ])('names %s %s', (id, expected) => {
    const row = rows.find((entry) => entry._id === id);
    expect(row === undefined ? 'no row' : customerDisplayName(row)).toBe(expected);
  });

  it.each([
    ['', 10, ['c4', 'c2', 'c3', 'c5', 'c1']],
    ['OTIENO', 10, ['c1']],
    ['0712', 10, ['c2']],
    ['example.ke', 1, ['c3']],
  ])('finds %j (limit %i)', (search, limit, expected) => {
    expect(pickerCustomers(rows, search, limit).map((row) => row._id)).toEqual(expected);
  });
});
