import { describe, expect, it } from 'vitest';
import { parseProducts } from '../../catalogue/productRecord';
import { findByCode, resolveScan } from './findByCode';

// Product rows as the `products` table holds them, in table order.
const products = parseProducts([
  {
    _id: 'sugar',
    title: 'Sugar 1kg',
    sku: 'SUG-1',
    barcode: '6001111',
    variants: [
      { _id: 'sugar-brown', name: 'Brown', barcode: 'BRN-BC', sku: 'SHARED-CODE' },
      { _id: 'sugar-old', name: 'Old pack', barcode: 'OLD-BC', is_active: false },
    ],
  },
  {
    _id: 'tea',
    title: 'Tea 500g',
    status: 'active',
    barcode: 'VARIANT-OR-PRODUCT',
    variants: [{ _id: 'tea-green', name: 'Green', barcode: 'SHARED-CODE', sku: 'TEA-G' }],
  },
  {
    _id: 'shirt',
    title: 'Shirt',
    barcode: 'SHIRT-BC',
    sku: 'SHIRT',
    variants: [
      { _id: 'shirt-s', name: 'S', barcode: 'VARIANT-OR-PRODUCT' },
      { _id: 'shirt-m', name: 'M' },
    ],
  },
  {
    _id: 'cap',
    title: 'Cap',
    barcode: 'CAP-BC',
    variants: [
      { _id: 'cap-red', name: 'Red', price: 450 },
      { _id: 'cap-blue', name: 'Blue', is_active: false },
    ],
  },
  {
    _id: 'milk',
    title: 'Milk',
    variants: [
      { _id: 'milk-fresh', name: 'Fresh', barcode: 'MILK-FRESH', sku: 'MILK-CODE' },
      { _id: 'milk-long', name: 'Long life', barcode: 'MILK-CODE', sku: 'MILK-LL' },
    ],
  },
  { _id: 'salt', title: 'Salt', sku: ' Salt-500 ', barcode: '' },
  { _id: 'draft', title: 'Draft', status: 'draft', barcode: 'DRAFT-BC' },
  { _id: 'archived', title: 'Archived', status: 'archived', barcode: 'ARCH-BC' },
  { _id: 'suspended', title: 'Suspended', status: 'suspended', barcode: 'SUSP-BC' },
  { _id: 'late', title: 'Late', sku: '6001111', barcode: 'SUG-1' },
  // UPC-A goods, one stored as printed (12 digits), one as an EAN-13 with a leading 0.
  { _id: 'upc-12', title: 'Imported soda', barcode: '036000291452' },
  { _id: 'upc-13', title: 'Imported crisps', barcode: '0012345678905' },
  { _id: 'ean-0', title: 'Both forms', barcode: '0614141000036' },
  { _id: 'upc-0', title: 'Both forms, printed', barcode: '614141000036' },
]);

describe('findByCode', () => {
  it.each([
    ['a variant barcode', 'BRN-BC', 'sugar', 'sugar-brown'],
    ['a variant SKU', 'TEA-G', 'tea', 'tea-green'],
    [
      'a variant SKU in an earlier product over a variant barcode in a later one',
      'SHARED-CODE',
      'sugar',
      'sugar-brown',
    ],
    [
      'a variant barcode in a later product over a product barcode in an earlier one',
      'VARIANT-OR-PRODUCT',
      'shirt',
      'shirt-s',
    ],
    ['a variant barcode over a variant SKU of the same product', 'MILK-CODE', 'milk', 'milk-long'],
    ['a product barcode', '6001111', 'sugar', null],
    ['a product SKU', 'SUG-1', 'sugar', null],
    ['a code in another case, with blanks around it', '  brn-bc\t', 'sugar', 'sugar-brown'],
    ['a SKU stored with blanks around it', 'SALT-500', 'salt', null],
  ])('finds %s', (_case, code, productId, variantId) => {
    const match = findByCode(products, code);
    expect(match?.product._id).toBe(productId);
    expect(match?.variant?.id ?? null).toBe(variantId);
  });

  it.each([
    ['an inactive variant', 'OLD-BC'],
    ['a draft product', 'DRAFT-BC'],
    ['an archived product', 'ARCH-BC'],
    ['a suspended product', 'SUSP-BC'],
    ['an unknown code', 'NOPE'],
    ['a blank code (products with empty codes must not match it)', '   '],
  ])('finds nothing for %s', (_case, code) => {
    expect(findByCode(products, code)).toBeNull();
  });
});

describe('findByCode on a changed products table', () => {
  it('finds a code the new table gave a product, and not the one it took away', () => {
    const before = parseProducts([{ _id: 'rice', title: 'Rice', barcode: 'RICE-1' }]);
    expect(findByCode(before, 'RICE-1')?.product._id).toBe('rice');
    const after = parseProducts([
      { _id: 'rice', title: 'Rice', barcode: 'RICE-2' },
      { _id: 'beans', title: 'Beans', barcode: 'RICE-1', status: 'draft' },
    ]);
    expect(findByCode(after, 'RICE-1')).toBeNull();
    expect(findByCode(after, 'RICE-2')?.product._id).toBe('rice');
    expect(findByCode(before, 'RICE-1')?.product._id).toBe('rice');
  });
});

describe('resolveScan', () => {
  it.each([
    ['a variant code adds that variant', 'BRN-BC', 'add sugar-brown'],
    ['a product code with one active variant adds that variant', 'CAP-BC', 'add cap-red'],
    ['a product without variants is added as it is', 'SALT-500', 'add salt'],
    ['a product code with two active variants asks for one', 'SHIRT-BC', 'chooseVariant shirt'],
    ['a UPC-A read as 13 digits finds the 12 stored', '0036000291452', 'add upc-12'],
    ['a UPC-A read as 12 digits finds the 13 stored', '012345678905', 'add upc-13'],
    ['a code stored in both forms matches exactly first', '614141000036', 'add upc-0'],
    ['the same, the other way round', '0614141000036', 'add ean-0'],
    ['an EAN-13 not starting with 0 has no twin', '1036000291452', 'unknown'],
  ])('%s', (_case, code, expected) => {
    const outcome = resolveScan(products, code);
    const summary =
      outcome.kind === 'add'
        ? `add ${outcome.variant?.id ?? outcome.product._id}`
        : outcome.kind === 'chooseVariant'
          ? `chooseVariant ${outcome.product._id}`
          : outcome.kind;
    expect(summary).toBe(expected);
  });

  it('reports an unknown code trimmed, and says nothing for a blank one', () => {
    expect(resolveScan(products, ' 12345 ')).toEqual({ kind: 'unknown', code: '12345' });
    expect(resolveScan(products, ' \t ')).toEqual({ kind: 'empty' });
  });
});
