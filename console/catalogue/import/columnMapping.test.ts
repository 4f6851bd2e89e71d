import { describe, expect, it } from 'vitest';
import { autoMap, withColumn } from './columnMapping';

describe('autoMap', () => {
  it.each([
    [
      'a Cost column before a Price column',
      ['Title', 'Cost', 'Price'],
      { title: 0, price: 2, cost_price: 1 },
    ],
    ['a Cost column alone is the cost price', ['Title', 'Cost'], { title: 0, cost_price: 1 }],
    ['a label beats an earlier alias', ['Name', 'Title', 'Price'], { title: 1, price: 2 }],
    ['a label beats an alias of the same field', ['Variant Price', 'Price'], { price: 1 }],
    ['a label beats an alias of an earlier field', ['Quantity', 'Stock'], { stock: 1 }],
    [
      'aliases in the named edge cases',
      ['Product Name', 'Body (HTML)', 'Vendor', 'Qty', 'Variant Grams'],
      { title: 0, description: 1, brand_name: 2, stock: 3, weight: 4 },
    ],
    [
      'keys match once labels are taken',
      ['option1_name', 'cost_price'],
      { option1_name: 0, cost_price: 1 },
    ],
    ['a repeated heading feeds one field', ['Price', 'Price'], { price: 0 }],
    [
      'case, blanks and punctuation are ignored',
      ['  SEO   title ', 'COMPARE_AT price', 'Weight (GRAMS)'],
      { seo_title: 0, compare_at: 1, weight: 2 },
    ],
    ['an unknown heading feeds nothing', ['Colour of box', 'Error'], {}],
  ])('%s', (_name, headers, expected) => {
    expect(autoMap(headers)).toEqual(expected);
  });
});

describe('withColumn', () => {
  it('moves a column from the field that had it, and clears a field with null', () => {
    const mapping = { title: 0, price: 1 };
    expect(withColumn(mapping, 'cost_price', 1)).toEqual({ title: 0, cost_price: 1 });
    expect(withColumn(mapping, 'price', null)).toEqual({ title: 0 });
  });
});
