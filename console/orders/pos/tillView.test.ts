import { describe, expect, it } from 'vitest';
import { parseProducts, type Product } from '../../catalogue/productRecord';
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
    ['nothing for a text that runs from the title into the SKU', 'kgsug', null, []],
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

  it("orders titles the collator's way, ties in table order, version after version", () => {
    // Titles a plain lower-case comparison orders differently from the collator: accents,
    // punctuation, numbers with and without leading zeros, and case-blind ties.
    const order = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });
    const expected = (list: readonly Product[]) =>
      list
        .filter((product) => product.status !== 'draft')
        .sort((a, b) => order.compare(a.title, b.title))
        .map((product) => product._id);
    const rows = [
      'Éclair',
      'eclair',
      'Eclairs',
      'zebra',
      'A-1',
      'A 1',
      'A1',
      'a_1',
      'Item 10',
      'Item 9',
      'item 009',
      'Bread',
      'bread',
      'BREAD',
      'Ölkanne',
      'Orange',
      'naïve',
      'Naive 2',
      '10 pack',
      '9 pack',
      'Pack #3',
      '(spare)',
      'spare',
      'Çay',
      'Cay',
    ].map((title, at) => ({ _id: `p${at}`, title, ...(at === 5 ? { status: 'draft' } : {}) }));
    const first = parseProducts(rows);
    expect(gridProducts(first, '', null).map((product) => product._id)).toEqual(expected(first));
    // The next version: one product retitled, one gone, two new, one draft made sellable;
    // the rest are the very same products, as the till's parse cache hands them over.
    const changed = parseProducts([
      { _id: 'p3', title: 'Aardvark' },
      { _id: 'p5', title: 'A 1' },
      { _id: 'n1', title: 'item 9' },
      { _id: 'n2', title: 'Éclairs' },
    ]);
    const byId = new Map(changed.map((product) => [product._id, product]));
    const second = [
      ...first
        .filter((product) => product._id !== 'p12')
        .map((product) => byId.get(product._id) ?? product),
      ...changed.filter((product) => product._id.startsWith('n')),
    ];
    expect(gridProducts(second, '', null).map((product) => product._id)).toEqual(expected(second));
    expect(titles(gridProducts(second, 'eclair', null))).toEqual(['eclair', 'Eclairs']);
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
