import { describe, expect, it } from 'vitest';
import {
  categoryTree,
  computedStock,
  parseCategories,
  parseProduct,
  parseProductPage,
  pickableVariants,
  stockTotals,
} from './productRecord';

const ID = '6b21146dc56a4c439d7df263';

describe('parseProduct', () => {
  it.each([
    ['no object', 'text', null],
    ['no _id', { title: 'Sugar' }, null],
    ['an empty _id', { _id: '', title: 'Sugar' }, null],
  ])('refuses %s', (_case, value, expected) => {
    expect(parseProduct(value)).toBe(expected);
  });

  it('reads wrong types as absent and keeps the raw row', () => {
    const product = parseProduct({ _id: ID, title: 7, price: '185', stock: null, currency: '' });
    expect(product).toMatchObject({ title: '', price: null, stock: 0, currency: null });
    expect(product?.raw._id).toBe(ID);
  });

  it.each([
    ['the thumbnail', { thumbnail: { url: 't.png' }, images: [{ url: 'a.png' }] }, 't.png'],
    ['the first image', { images: [{ url: 'a.png' }, { url: 'b.png' }] }, 'a.png'],
    ['an older uri', { images: [{ uri: 'old.png' }] }, 'old.png'],
    ['none', { images: [] }, null],
  ])('takes the list picture from %s', (_case, fields, url) => {
    expect(parseProduct({ _id: ID, ...fields })?.pictureUrl).toBe(url);
  });

  it('treats the all-zero variant id as no id and hides inactive variants from pickers', () => {
    const product = parseProduct({
      _id: ID,
      variants: [
        { _id: '000000000000000000000000', name: '1 kg', stock: 3 },
        { _id: 'v2', name: '2 kg', stock: 2, is_active: false },
        'junk',
      ],
    });
    expect(product?.variants.map((variant) => variant.id)).toEqual([null, 'v2']);
    expect(product && pickableVariants(product).map((variant) => variant.name)).toEqual(['1 kg']);
  });
});

describe('stock', () => {
  const locations = [
    { location_id: 'shop', name: 'Shop', available: 10, committed: 2, unavailable: 1 },
    { location_id: 'store', name: 'Store room', available: 5 },
    { name: 'no id', available: 99 },
  ];

  it('adds up every location, on hand being available + committed + unavailable', () => {
    const product = parseProduct({ _id: ID, inventory_locations: locations });
    expect(product?.locations).toHaveLength(2);
    expect(stockTotals(product?.locations ?? [])).toEqual({
      available: 15,
      committed: 2,
      unavailable: 1,
      onHand: 18,
    });
  });

  it.each([
    [
      'variants first',
      { variants: [{ stock: 4 }, { stock: 6 }], inventory_locations: locations, stock: 1 },
      10,
    ],
    ['then available units of the locations', { inventory_locations: locations, stock: 1 }, 15],
    ['then its own stock', { stock: 7 }, 7],
    ['absent as 0', {}, 0],
  ])('computes the total from %s', (_case, fields, total) => {
    const product = parseProduct({ _id: ID, ...fields });
    expect(product && computedStock(product)).toBe(total);
  });
});

describe('parseProductPage', () => {
  it.each([
    ['an object with its total', { products: [{ _id: 'a' }, { _id: 'b' }], total: 60 }, 2, 60],
    ['an object without a total', { products: [{ _id: 'a' }] }, 1, 1],
    ['a bare array', [{ _id: 'a' }, { _id: 'b' }, { title: 'no id' }], 2, 3],
  ])('reads %s', (_case, body, rows, total) => {
    const page = parseProductPage(body);
    expect(page.products).toHaveLength(rows);
    expect(page.total).toBe(total);
  });

  it('names the unreadable body', () => {
    expect(() => parseProductPage({ items: [] })).toThrow('Unreadable product list: {"items":[]}');
  });
});

describe('categories', () => {
  it('builds at most three levels with " › " paths', () => {
    const tree = categoryTree(
      parseCategories({
        categories: [
          { _id: 'food', name: 'Food' },
          { _id: 'staples', name: 'Staples', parent_id: 'food' },
          { _id: 'flour', name: 'Flour', parent_id: 'staples' },
          { _id: 'maize', name: 'Maize', parent_id: 'flour' },
          { _id: 7, name: 'bad id' },
        ],
      }),
    );
    expect(tree).toHaveLength(1);
    const flour = tree[0]?.children[0]?.children[0];
    expect(flour?.path).toBe('Food › Staples › Flour');
    expect(flour?.children).toEqual([]);
  });
});
