import { describe, expect, it } from 'vitest';
import { tillProducts } from './tillProducts';

describe('the till products', () => {
  const sugar = { _id: 'sugar', title: 'Sugar', barcode: '6161000000011' };
  const rice = { _id: 'rice', title: 'Rice' };

  it('gives back the same list while its products stand as they were', () => {
    // The grid's sort and the scanner's index are kept per list: a second open of the
    // till, or a table change that leaves the products alone, must find them.
    const first = tillProducts([sugar, rice, { title: 'no id' }]);
    expect(first.map((product) => product._id)).toEqual(['sugar', 'rice']);
    expect(tillProducts([sugar, rice])).toBe(first);
  });

  it.each([
    ['a row changed', () => [{ ...sugar, title: 'Brown sugar' }, rice], ['Brown sugar', 'Rice']],
    ['a row removed', () => [rice], ['Rice']],
    ['a row added', () => [sugar, rice, { _id: 'salt', title: 'Salt' }], ['Sugar', 'Rice', 'Salt']],
    ['the rows reordered', () => [rice, sugar], ['Rice', 'Sugar']],
  ])('gives a new list when %s, keeping the unchanged products', (_, rows, expected) => {
    const before = tillProducts([sugar, rice]);
    const after = tillProducts(rows());
    expect(after).not.toBe(before);
    expect(after.map((product) => product.title)).toEqual(expected);
    // The row left alone keeps its product, so what hangs on it need not be made again.
    expect(after.find((product) => product._id === 'rice')).toBe(before[1]);
  });
});
