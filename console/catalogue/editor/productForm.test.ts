import { describe, expect, it } from 'vitest';
import {
  addOption,
  addOptionValue,
  baselineAfterOffline,
  createBody,
  discountPercent,
  duplicateForm,
  emptyForm,
  formFromProduct,
  generateVariants,
  gramsFrom,
  isFormDirty,
  offlineEdits,
  readMoney,
  removeOptionValue,
  updateBody,
  type ProductForm,
  type VariantOption,
  type WeightUnit,
} from './productForm';

function ids() {
  let next = 0;
  return () => `new-${String((next += 1))}`;
}

const sizeColor: VariantOption[] = [
  { name: 'Size', values: ['Small', 'Medium'] },
  { name: 'Color', values: ['Green', 'Gray'] },
];

describe('the variant matrix', () => {
  it('forms every combination, the first option varying slowest', () => {
    const rows = generateVariants(sizeColor, [], '500', ids());
    expect(rows.map((row) => row.name)).toEqual([
      'Small / Green',
      'Small / Gray',
      'Medium / Green',
      'Medium / Gray',
    ]);
    expect(rows[1]?.options).toEqual({ Size: 'Small', Color: 'Gray' });
    expect(rows.every((row) => row.price === '500' && row.stock === '0')).toBe(true);
  });

  it('keeps a row of the same name with its id and figures; a re-added value starts afresh', () => {
    const first = generateVariants(sizeColor, [], '500', ids());
    const edited = first.map((row) =>
      row.name === 'Medium / Gray' ? { ...row, price: '650', stock: '4', sku: 'MG' } : row,
    );
    const grown = generateVariants(addOptionValue(sizeColor, 0, 'Large'), edited, '500', ids());
    expect(grown).toHaveLength(6);
    const kept = grown.find((row) => row.name === 'Medium / Gray');
    expect(kept).toMatchObject({ localId: first[3]?.localId, price: '650', stock: '4', sku: 'MG' });

    const without = removeOptionValue(sizeColor, 0, 'Medium');
    const shrunk = generateVariants(without, edited, '500', ids());
    const readded = generateVariants(addOptionValue(without, 0, 'Medium'), shrunk, '520', ids());
    expect(readded.find((row) => row.name === 'Medium / Gray')).toMatchObject({
      price: '520',
      stock: '0',
      sku: '',
    });
  });

  it.each([
    ['no options', []],
    [
      'an option without values',
      [
        { name: 'Size', values: ['S'] },
        { name: 'Color', values: [] },
      ],
    ],
  ])('gives no rows for %s', (_case, options: VariantOption[]) => {
    expect(generateVariants(options, [], '1', ids())).toEqual([]);
  });

  it.each([
    ['a duplicate name ignoring case', 'size', 1],
    ['a blank name', '   ', 1],
    ['a new name, trimmed', ' Color ', 2],
  ])('adding an option: %s', (_case, name, count) => {
    const options = addOption([{ name: 'Size', values: ['S'] }], name);
    expect(options).toHaveLength(count);
    if (count === 2) expect(options[1]).toEqual({ name: 'Color', values: [] });
  });

  it('takes at most three options and no repeated value', () => {
    let options: VariantOption[] = [];
    for (const name of ['A', 'B', 'C', 'D']) options = addOption(options, name);
    expect(options.map((option) => option.name)).toEqual(['A', 'B', 'C']);
    options = addOptionValue(addOptionValue(options, 0, 'x'), 0, ' x ');
    expect(options[0]?.values).toEqual(['x']);
  });

  it('rebuilds options from stored variants in the order first met', () => {
    const form = formFromProduct({
      _id: 'p1',
      title: 'Tee',
      variants: [
        { _id: 'v1', options: { Size: 'M', Color: 'Red' }, stock: 2 },
        { _id: 'v2', name: 'S / Blue', options: { Size: 'S', Color: 'Blue' }, stock: 3 },
        { _id: 'v3', options: { Size: 'M', Color: 'Blue' } },
      ],
    });
    expect(form.options).toEqual([
      { name: 'Size', values: ['M', 'S'] },
      { name: 'Color', values: ['Red', 'Blue'] },
    ]);
    expect(form.variants.map((row) => [row.localId, row.name])).toEqual([
      ['v1', 'M / Red'],
      ['v2', 'S / Blue'],
      ['v3', 'M / Blue'],
    ]);
  });
});

describe('typed numbers', () => {
  it.each([
    ['1,250.50', 1250.5],
    ['  99 ', 99],
    ['', 0],
    ['.5', 0.5],
    ['1,000,000', 1000000],
    ['12abc', null],
    ['-5', null],
    ['1.005', null],
    ['KES 10', 10],
    ['1,2,3', null],
  ])('money %j reads as %j', (typed, expected) => {
    expect(readMoney(typed)).toBe(expected);
  });

  it.each<[string, WeightUnit, number | null]>([
    ['2', 'kg', 2000],
    ['0.1', 'kg', 100],
    ['250', 'g', 250],
    ['1', 'lb', 453.592],
    ['2', 'oz', 56.699],
    ['', 'kg', 0],
    ['heavy', 'g', null],
    ['-1', 'kg', null],
  ])('weight %j %s is %j grams', (typed, unit, grams) => {
    expect(gramsFrom(typed, unit)).toBe(grams);
  });

  it.each([
    ['900', '1200', 25],
    ['1,000', '3,000', 67],
    ['1200', '900', null],
    ['900', '', null],
  ])('price %s against %s shows %j%% off', (price, compareAt, percent) => {
    expect(discountPercent(price, compareAt)).toBe(percent);
  });
});

function form(changes: Partial<ProductForm>): ProductForm {
  return { ...emptyForm(), title: 'Kikoy', price: '900', ...changes };
}

describe('the saved body', () => {
  it('sends every cleared field as cleared', () => {
    const body = updateBody(form({}), [], []);
    expect(body).toMatchObject({
      compare_at: null,
      cost_price: null,
      weight: null,
      brand_name: null,
      product_type: null,
      seo: null,
      tags: [],
      images: [],
      thumbnail: null,
      collection_ids: [],
      kra_hs_code: '',
      variants: [],
      inventory_locations: [],
    });
  });

  it('derives stock from the locations, whatever the stock field says', () => {
    const locations = [
      { locationId: 'a', name: 'Shop', available: 3, committed: 1, unavailable: 0 },
      { locationId: 'b', name: 'Store', available: 4, committed: 0, unavailable: 2 },
    ];
    expect(updateBody(form({ stock: '50', locations }), [], []).stock).toBe(7);
  });

  it('gives variants the product price for an empty price and sums their stock', () => {
    const rows = generateVariants([{ name: 'Size', values: ['S', 'M'] }], [], '', ids()).map(
      (row, index) => ({ ...row, stock: String(index + 2), price: index === 0 ? '' : '950' }),
    );
    const body = updateBody(
      form({ hasVariants: true, variants: rows, weight: '2', weightUnit: 'kg' }),
      [],
      [],
    );
    expect(body.stock).toBe(5);
    expect(body.weight).toBe(2000);
    expect((body.variants as { price: number }[]).map((v) => v.price)).toEqual([900, 950]);
  });

  it.each([
    [{ title: '  ' }, 'Title is required'],
    [{ price: '12abc' }, 'Price must be an amount such as 1,250.50 (got "12abc")'],
    [{ weight: 'heavy' }, 'Weight must be a weight such as 2.5 (got "heavy")'],
    [{ stock: '2.5' }, 'Stock must be a whole number (got "2.5")'],
  ])('refuses %j with a message naming the value', (changes, message) => {
    expect(() => updateBody(form(changes), [], [])).toThrow(message);
  });

  it('leaves empty fields out of a new product and names its channels for creation', () => {
    const body = createBody(form({}), [], []);
    expect(body).not.toHaveProperty('compare_at');
    expect(body).not.toHaveProperty('kra_hs_code');
    expect(body).not.toHaveProperty('condition');
    expect(body.publishing_channels).toHaveLength(4);
    expect(body.is_physical_product).toBe(true);
  });
});

describe('a stored variant', () => {
  it('goes back with the fields the form does not edit', () => {
    const loaded = formFromProduct({
      _id: 'p1',
      title: 'Tee',
      price: 500,
      variants: [
        {
          _id: 'v1',
          options: { Size: 'M' },
          cost_price: 210,
          is_active: false,
          image: { url: '/m.jpg' },
        },
      ],
    });
    const [variant] = updateBody(loaded, [], []).variants as Record<string, unknown>[];
    expect(variant).toMatchObject({
      _id: 'v1',
      cost_price: 210,
      is_active: false,
      image: { url: '/m.jpg' },
      price: 500,
    });
  });
});

describe('offline saves', () => {
  it('queue no stock derived from variants or locations', () => {
    const locations = [
      { locationId: 'a', name: 'Shop', available: 3, committed: 0, unavailable: 0 },
    ];
    const withLocations = form({ locations });
    expect(offlineEdits(withLocations, updateBody(withLocations, [], []))).not.toHaveProperty(
      'stock',
    );
    const plain = form({ stock: '8' });
    expect(offlineEdits(plain, updateBody(plain, [], [])).stock).toBe(8);
  });

  it('mark as saved only the fields that were queued', () => {
    const loaded = formFromProduct({ _id: 'p', title: 'Old', price: 100, brand_name: 'X' });
    const edited = { ...loaded, title: 'New', vendor: 'Y' };
    const next = baselineAfterOffline(loaded, edited, ['title']);
    expect(next.title).toBe('New');
    expect(isFormDirty(edited, next)).toBe(true);
    expect(isFormDirty({ ...edited, vendor: 'X' }, next)).toBe(false);
  });
});

describe('a copy of a product', () => {
  it('keeps no identifier, stock or stored variant id of the original', () => {
    const copy = duplicateForm(
      {
        _id: 'p1',
        title: 'Tee',
        status: 'active',
        sku: 'TEE',
        barcode: '6161007700011',
        inventory_locations: [{ location_id: 'a', available: 4 }],
        variants: [{ _id: 'v1', options: { Size: 'M' }, barcode: '6161007700028', stock: 3 }],
      },
      ids(),
    );
    expect(copy).toMatchObject({ title: 'Tee (copy)', sku: '', barcode: '', status: 'draft' });
    expect(copy.locations).toEqual([]);
    const body = createBody(copy, [], []);
    expect(body.variants).toEqual([
      expect.not.objectContaining({ _id: expect.anything() as unknown }),
    ]);
    expect(body.variants).toEqual([expect.objectContaining({ barcode: '', stock: 0, name: 'M' })]);
  });
});
