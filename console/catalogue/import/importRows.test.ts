import { describe, expect, it } from 'vitest';
import { autoMap } from './columnMapping';
import { readCsvTable } from './csvTable';
import { productBody } from './importBody';
import { importPlan, runImport } from './importPlan';
import { groupRows } from './importRows';
import { validateTable } from './importValidation';

/** The file read, mapped and checked as the import screen does it. */
async function checked(lines: readonly string[]) {
  const table = await readCsvTable(lines.join('\n'));
  const mapping = autoMap(table.headers);
  const groups = groupRows(table, mapping);
  const errors = await validateTable(table, mapping, groups);
  const bodies = groups.groups.map((group) => productBody(table, mapping, groups, group));
  return { table, mapping, groups, errors, bodies };
}

const messages = (errors: readonly { row: number; field: string; message: string }[]) =>
  errors.map((error) => [error.row + 1, error.field, error.message]);

describe('validation', () => {
  it.each([
    [
      'no title, no handle and no price',
      ['Title,Handle,Price,SKU', ',,,T-1'],
      [
        [1, 'title', 'Title is required'],
        [1, 'price', 'Price is required'],
      ],
    ],
    ['a status in capitals', ['Title,Price,Status', 'Tea,200,Active'], []],
    [
      'a status not in the list',
      ['Title,Price,Status', 'Tea,200,live'],
      [[1, 'status', 'Must be: draft, active, archived']],
    ],
    [
      'a flag of Y',
      ['Title,Price,Free Shipping', 'Tea,200,Y'],
      [[1, 'free_shipping', 'Free Shipping must be true/false']],
    ],
    [
      'flags in every accepted spelling',
      ['Title,Price,Tax Inclusive', 'Tea,200,YES', 'Rice,90,0'],
      [],
    ],
    [
      'a price with a thousands comma',
      ['Title,Price', 'Jiko,"1,500"'],
      [[1, 'price', 'Price must be a number']],
    ],
    [
      'a price with text after it',
      ['Title,Price', 'Jiko,1500abc'],
      [[1, 'price', 'Price must be a number']],
    ],
    [
      'half a unit of stock',
      ['Title,Price,Stock', 'Tea,200,2.5'],
      [[1, 'stock', 'Stock must be a whole number']],
    ],
    [
      'a continuation row without a price',
      ['Title,Handle,Price,Option1 Name,Option1 Value', 'Tee,tee,900,Size,S', ',tee,,,M'],
      [],
    ],
    [
      'a continuation row under another handle',
      ['Title,Handle,Price,Option1 Name,Option1 Value', 'Tee,tee,900,Size,S', ',cap,,,M'],
      [[2, 'handle', 'Handle / Slug must match the product row above ("tee")']],
    ],
    [
      'a continuation row with a SKU but no option value',
      [
        'Title,Handle,Price,SKU,Option1 Name,Option1 Value',
        'Tee,tee,900,T-S,Size,S',
        ',tee,,T-M,,',
      ],
      [[2, 'option1_value', 'Option 1 Value is required']],
    ],
    [
      'an option value that no row names',
      ['Title,Price,Option1 Value', 'Tee,900,Small'],
      [[1, 'option1_name', 'Option 1 Name is required']],
    ],
    [
      'a continuation row above the first product',
      ['Title,Handle,Price', ',tee,900', 'Tee,tee,900'],
      [[1, 'title', 'Title is required']],
    ],
  ])('%s', async (_name, lines, expected) => {
    expect(messages((await checked(lines)).errors)).toEqual(expected);
  });
});

describe('products and their continuation rows', () => {
  it('makes one variant per row and sums their stock', async () => {
    const { bodies } = await checked([
      'Title,Handle,Price,Stock,Option1 Name,Option1 Value,SKU',
      'Kanga,kanga,700,4,Size,Small,K-S',
      ',kanga,750,6,Size,Medium,K-M',
    ]);
    expect(bodies).toHaveLength(1);
    expect(bodies[0]).toMatchObject({ title: 'Kanga', stock: 10 });
    expect(bodies[0]?.variants).toEqual([
      {
        name: 'Small',
        options: { Size: 'Small' },
        price: 700,
        stock: 4,
        is_active: true,
        sku: 'K-S',
      },
      {
        name: 'Medium',
        options: { Size: 'Medium' },
        price: 750,
        stock: 6,
        is_active: true,
        sku: 'K-M',
      },
    ]);
  });

  it('gives continuation rows that carry only values the option names of the product row', async () => {
    const { errors, bodies } = await checked([
      'Title,Handle,Price,Option1 Name,Option1 Value,Option2 Name,Option2 Value',
      'Tee,tee,900,Size,S,Color,White',
      ',tee,,,M,,Black',
    ]);
    expect(errors).toEqual([]);
    expect(bodies[0]?.variants).toMatchObject([
      { name: 'S / White', options: { Size: 'S', Color: 'White' }, price: 900 },
      { name: 'M / Black', options: { Size: 'M', Color: 'Black' }, price: 900 },
    ]);
  });

  it('puts the product row SKU and barcode on its variant only, and SEO under meta names', async () => {
    const { bodies } = await checked([
      'Title,Handle,Price,SKU,Barcode,Option1 Name,Option1 Value,SEO Title,SEO Description,Tags',
      'Tee,tee,900,T-S,6161000000011,Size,S,Tee | Shop,"Soft, cotton","a, b,,c "',
      ',tee,,T-M,6161000000028,,M,,,',
    ]);
    const body = bodies[0] ?? {};
    expect(body).not.toHaveProperty('sku');
    expect(body).not.toHaveProperty('barcode');
    expect(body).toMatchObject({
      handle: 'tee',
      seo: { meta_title: 'Tee | Shop', meta_description: 'Soft, cotton' },
      tags: ['a', 'b', 'c'],
    });
    expect(body.variants).toMatchObject([
      { sku: 'T-S', barcode: '6161000000011' },
      { sku: 'T-M', barcode: '6161000000028' },
    ]);
  });

  it('sends a product without variants with its defaults and typed fields', async () => {
    const { bodies } = await checked([
      'Title,Price,Stock,SKU,Allow Backorder,Length (cm),Min Order Qty,Compare-at Price',
      'Jiko,1500,3,J-1,yes,40,2,1800',
    ]);
    expect(bodies[0]).toEqual({
      title: 'Jiko',
      description: '',
      price: 1500,
      currency: 'KES',
      stock: 3,
      condition: 'new',
      status: 'draft',
      sku: 'J-1',
      allow_backorder: true,
      dimensions: { length: 40, width: 0, height: 0 },
      min_order_qty: 2,
      compare_at: 1800,
    });
  });
});

describe('runImport', () => {
  it('leaves out a product whole when one of its rows has an error, and goes on after a failure', async () => {
    const { table, mapping, groups, errors } = await checked([
      'Title,Handle,Price,Option1 Name,Option1 Value',
      'Tee,tee,900,Size,S',
      ',tee,abc,,M',
      'Cap,cap,400,,',
      'Mug,mug,300,,',
    ]);
    const plan = importPlan(table, mapping, groups, errors);
    expect(plan).toMatchObject({ rowsWithErrors: 1, rowsLeftOutWithProduct: 1, variants: 0 });
    expect(plan.toCreate.map((group) => group.productRow)).toEqual([2, 3]);

    const sent: unknown[] = [];
    const progress: number[] = [];
    const result = await runImport(
      table,
      mapping,
      groups,
      plan,
      (body) => {
        sent.push(body.title);
        return body.title === 'Cap'
          ? Promise.reject(new Error('handle taken'))
          : Promise.resolve({});
      },
      () => null,
      (percent) => progress.push(percent),
    );
    expect(sent).toEqual(['Cap', 'Mug']);
    expect(progress).toEqual([50, 100]);
    expect(result).toEqual({
      success: 1,
      failed: 2,
      errors: ['Row 1 "Tee": Price must be a number (row 2)', 'Row 3 "Cap": handle taken'],
      rowsNotImported: [
        { row: 0, reason: 'Price must be a number (row 2)' },
        { row: 1, reason: 'Price must be a number (row 2)' },
        { row: 2, reason: 'handle taken' },
      ],
    });
  });
});
