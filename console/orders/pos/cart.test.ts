import { describe, expect, it } from 'vitest';
import { parseProduct, parseProducts, type Product } from '../../catalogue/productRecord';
import {
  addScannedUnit,
  clampQuantity,
  lineFor,
  removeLine,
  upsertLine,
  type CartLine,
} from './cart';
import { resolveScan } from './findByCode';
import { scanToast } from './scanFeedback';

function product(row: Record<string, unknown>): Product {
  const parsed = parseProduct({ _id: 'p1', title: 'Maize flour', ...row });
  if (parsed === null) throw new Error('fixture is not a product');
  return parsed;
}

describe('clampQuantity', () => {
  it.each([
    [0, 1],
    [1, 1],
    [-3, 1],
    [2.4, 2],
    [2.5, 3],
    [9_999, 9_999],
    [10_000, 9_999],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 9_999],
  ])('%s becomes %s', (typed, kept) => {
    expect(clampQuantity(typed)).toBe(kept);
  });
});

describe('lineFor', () => {
  it.each([
    ['the variant price', { price: 100, variants: [{ _id: 'v', price: 120 }] }, 120],
    ['the product price without a variant price', { price: 100, variants: [{ _id: 'v' }] }, 100],
    ['0 without any price', { variants: [{ _id: 'v' }] }, 0],
  ])('prices at %s', (_case, row, price) => {
    const item = product(row);
    expect(lineFor(item, item.variants[0] ?? null).price).toBe(price);
  });

  it.each([
    [
      'the variant image',
      { thumbnail: { url: 't' }, variants: [{ _id: 'v', image: { url: 'vi' } }] },
      'vi',
    ],
    ['the thumbnail', { thumbnail: { url: 't' }, images: [{ url: 'i1' }] }, 't'],
    ['the first image', { images: [{ url: 'i1' }, { url: 'i2' }] }, 'i1'],
    ['no image', {}, null],
  ])('pictures %s', (_case, row, image) => {
    const item = product(row);
    expect(lineFor(item, item.variants[0] ?? null).image).toBe(image);
  });

  it('keys a variant line by product and variant, a plain line by product', () => {
    const item = product({ variants: [{ _id: 'v9', name: 'Red' }] });
    expect(lineFor(item, item.variants[0] ?? null)).toMatchObject({
      key: 'p1::v9',
      variant_id: 'v9',
      variant_name: 'Red',
    });
    expect(lineFor(item, null)).toMatchObject({ key: 'p1', variant_id: null, variant_name: '' });
  });
});

describe('cart lines', () => {
  const catalogue = parseProducts([
    { _id: 'flour', title: 'Maize flour', barcode: '6001', price: 210 },
    { _id: 'soap', title: 'Soap', barcode: '6002', price: 99.5 },
  ]);

  function scan(lines: readonly CartLine[], code: string): CartLine[] {
    const outcome = resolveScan(catalogue, code);
    if (outcome.kind !== 'add') throw new Error(`scan of ${code} added nothing`);
    return addScannedUnit(lines, lineFor(outcome.product, outcome.variant));
  }

  it('gives one line of 2 for two scans of the same code, and the dialog then sets the quantity', () => {
    const scanned = scan(scan([], '6001'), '6001');
    expect(scanned).toEqual([expect.objectContaining({ key: 'flour', quantity: 2 })]);

    const [line] = scanned;
    if (line === undefined) throw new Error('no line');
    expect(upsertLine(scanned, { ...line, quantity: 5 })).toEqual([{ ...line, quantity: 5 }]);
  });

  it('keeps line order: a scan of another code appends, a confirmed line replaces in place', () => {
    const lines = scan(scan([], '6001'), '6002');
    const flour = lines[0];
    if (flour === undefined) throw new Error('no line');
    const updated = upsertLine(lines, { ...flour, quantity: 3 });
    expect(updated.map((line) => [line.key, line.quantity])).toEqual([
      ['flour', 3],
      ['soap', 1],
    ]);
    expect(removeLine(updated, 'flour').map((line) => line.key)).toEqual(['soap']);
  });

  it('stops a scanned line at 9,999 units and clamps a confirmed quantity', () => {
    const [flour] = catalogue;
    if (flour === undefined) throw new Error('no product');
    const line = { ...lineFor(flour, null), quantity: 9_999 };
    expect(addScannedUnit([line], line)[0]?.quantity).toBe(9_999);
    expect(upsertLine([], { ...line, quantity: 0 })[0]?.quantity).toBe(1);
  });
});

describe('scanToast', () => {
  const catalogue = parseProducts([
    {
      _id: 'cap',
      title: 'Cap',
      price: 400,
      barcode: 'CAP',
      variants: [{ _id: 'red', name: 'Red', price: 99.5, barcode: 'RED' }],
    },
    { _id: 'pen', title: 'Pen', price: 1250, barcode: 'PEN' },
    {
      _id: 'shirt',
      title: 'Shirt',
      barcode: 'SHIRT',
      variants: [
        { _id: 's', name: 'S' },
        { _id: 'm', name: 'M' },
      ],
    },
  ]);

  it.each([
    ['RED', { kind: 'found', title: 'Cap', subtitle: 'Red  Ksh 99.50', toneHz: 880 }],
    ['PEN', { kind: 'found', title: 'Pen', subtitle: 'Ksh 1,250', toneHz: 880 }],
    ['SHIRT', { kind: 'found', title: 'Choose variant', subtitle: 'Shirt', toneHz: 880 }],
    ['X-404 ', { kind: 'miss', title: 'Unknown code', subtitle: 'X-404', toneHz: 220 }],
    ['  ', null],
  ])('answers a scan of %j', (code, toast) => {
    expect(scanToast(resolveScan(catalogue, code))).toEqual(toast);
  });
});
