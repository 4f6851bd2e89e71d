import { describe, expect, it } from 'vitest';
import {
  defaultColumnChoice,
  formatListPrice,
  inventoryText,
  moveColumn,
  nextSortField,
  productMetrics,
  searchProducts,
  statusCountsOf,
  sortByHeading,
  sortProducts,
} from './productListView';
import { parseProducts } from './productRecord';

const products = parseProducts([
  {
    _id: 'a',
    title: 'Maize flour',
    brand_name: 'Mlima Mills',
    category_id: 'food',
    status: 'active',
    price: 185,
    stock: 40,
    created_at: '2026-12-01T08:00:00Z',
  },
  {
    _id: 'b',
    title: 'bar soap',
    brand_name: 'Usafi',
    category_id: 'home',
    status: 'draft',
    price: 95,
    created_at: '2026-12-03T08:00:00Z',
  },
  {
    _id: 'c',
    title: 'Cooking oil',
    brand_name: 'Golden Fry',
    category_id: 'food',
    status: 'archived',
    price: 330,
    stock: -2,
    created_at: 'not a date',
  },
  {
    _id: 'd',
    title: 'Apples',
    brand_name: '',
    category_id: 'fruit',
    status: 'active',
    price: 20,
    stock: 0,
    created_at: '2026-12-02T08:00:00Z',
  },
]);
const categories = new Map([
  ['food', 'Groceries'],
  ['home', 'Household'],
]);
const ids = (list: readonly { _id: string }[]) => list.map((product) => product._id);

describe('searchProducts', () => {
  it.each([
    ['the title, any case', 'MAIZE', ['a']],
    ['the vendor', 'golden', ['c']],
    ['the category name though the title does not match', 'househ', ['b']],
    ['nothing', 'zzz', []],
    ['everything when empty', '', ['a', 'b', 'c', 'd']],
  ])('matches %s', (_case, search, expected) => {
    expect(ids(searchProducts(products, search, categories))).toEqual(expected);
  });

  it('cannot match a category name when the categories failed to load', () => {
    expect(ids(searchProducts(products, 'househ', new Map()))).toEqual([]);
  });
});

describe('sortProducts', () => {
  it.each([
    ['title', 'asc', ['d', 'b', 'c', 'a']],
    ['date', 'desc', ['b', 'd', 'a', 'c']],
    ['price', 'asc', ['d', 'b', 'a', 'c']],
    ['inventory', 'desc', ['a', 'b', 'd', 'c']],
  ] as const)('by %s %s', (field, direction, expected) => {
    expect(ids(sortProducts(products, { field, direction }))).toEqual(expected);
  });

  it('leaves the loaded order alone', () => {
    sortProducts(products, { field: 'price', direction: 'asc' });
    expect(ids(products)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('flips the current field and starts another one descending', () => {
    expect(sortByHeading({ field: 'price', direction: 'desc' }, 'price')).toEqual({
      field: 'price',
      direction: 'asc',
    });
    expect(sortByHeading({ field: 'price', direction: 'asc' }, 'title')).toEqual({
      field: 'title',
      direction: 'desc',
    });
    expect(nextSortField('inventory')).toBe('title');
  });
});

describe('productMetrics', () => {
  it('takes the totals by status from the whole catalogue, not from the rows loaded so far', () => {
    // Twenty rows of sixty are loaded; every product of the store is active.
    const counts = { total: 60, active: 60, draft: 0, archived: 0 };
    expect(productMetrics(products, counts, 60)).toEqual({
      total: 60,
      active: 60,
      draft: 0,
      archived: 0,
      outOfStock: 2,
      outOfStockLoadedOnly: true,
    });
  });

  it('shows no status totals while the counts are unknown; only exactly 0 is out of stock', () => {
    expect(productMetrics(products, null, products.length)).toEqual({
      total: products.length,
      active: null,
      draft: null,
      archived: null,
      outOfStock: 2,
      outOfStockLoadedOnly: false,
    });
  });

  it('counts the cached catalogue by status', () => {
    expect(statusCountsOf(products)).toEqual({
      total: products.length,
      active: 2,
      draft: 1,
      archived: 1,
    });
  });

  it.each([
    [5, '5 in stock'],
    [0, 'Out of stock'],
    [-2, 'Out of stock'],
  ])('shows stock %i as "%s"', (stock, text) => {
    expect(inventoryText(stock)).toBe(text);
  });
});

describe('formatListPrice', () => {
  it.each([
    [4999, 'KES', /^KES\s?4,999$/],
    [12.5, 'KES', /^KES\s?12\.5$/],
    [100, null, /^₦\s?100$/],
    [10, 'ZZZ', /^ZZZ\s?10$/],
  ])('%f %s', (price, currency, pattern) => {
    expect(formatListPrice(price, currency)).toMatch(pattern);
  });
});

describe('columns', () => {
  it('moves a column to the place of the one it is dropped on', () => {
    const moved = moveColumn(defaultColumnChoice(), 'vendor', 'status');
    expect(moved.map((column) => column.key)).toEqual([
      'product',
      'vendor',
      'status',
      'inventory',
      'sku',
      'price',
      'category',
    ]);
  });
});
