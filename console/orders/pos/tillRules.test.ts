import { describe, expect, it } from 'vitest';
import { parseProducts } from '../../catalogue/productRecord';
import { parseOrders } from '../orderRecord';
import { discountFromText, discountText } from './discountInput';
import { chosenLines, isOutOfStock, variantAddLabel } from './productDialog';
import { recentSales, todaySummary } from './recentSales';
import { checkNewSaleCustomer, EMPTY_NEW_CUSTOMER, prefillFromSearch } from './newSaleCustomer';
import { parseTillCollections } from './tillCollections';

describe('the discount field', () => {
  it.each([
    ['12a.5%', 'amount', '12.5', { mode: 'amount', value: 12.5 }],
    ['150', 'percent', '150', { mode: 'percent', value: 100 }],
    ['-20', 'amount', '20', { mode: 'amount', value: 20 }],
    ['', 'percent', '', { mode: 'percent', value: 0 }],
    ['.', 'amount', '.', { mode: 'amount', value: 0 }],
  ] as const)('reads %j as %s', (typed, mode, kept, expected) => {
    expect(discountText(typed)).toBe(kept);
    expect(discountFromText(discountText(typed), mode)).toEqual(expected);
  });
});

describe('the product dialog', () => {
  const [product] = parseProducts([
    {
      _id: 'p1',
      title: 'Shirt',
      price: 500,
      variants: [
        { _id: 'v1', name: 'S', price: 450, stock: 3 },
        { _id: 'v2', name: 'M', stock: 0 },
        { _id: 'v3', name: 'L' },
        { _id: 'v4', name: 'XL', is_active: false, stock: 9 },
      ],
    },
  ]);
  if (product === undefined) throw new Error('The shirt fixture did not parse');

  it.each([
    ['v1', false],
    ['v2', true],
    // No stock figure on the row is not the same as none in stock.
    ['v3', false],
  ])('variant %s out of stock: %s', (id, expected) => {
    const variant = product.variants.find((entry) => entry.id === id);
    expect(variant !== undefined && isOutOfStock(product, variant)).toBe(expected);
  });

  it('adds one line per chosen variant at its own price and quantity', () => {
    const lines = chosenLines(
      product,
      new Map([
        ['v1', 2],
        ['v3', 1],
        ['v4', 5],
      ]),
    );
    expect(lines.map((line) => [line.key, line.price, line.quantity])).toEqual([
      ['p1::v1', 450, 2],
      ['p1::v3', 500, 1],
    ]);
    expect(variantAddLabel(product, lines)).toBe('Add 3  ·  Ksh 1,400');
    expect(variantAddLabel(product, [])).toBe('Select an option');
  });
});

describe('recent sales', () => {
  const now = new Date(2026, 11, 15, 15, 0);
  const at = (day: number, hour: number) => new Date(2026, 11, day, hour).toISOString();
  const { orders } = parseOrders([
    {
      _id: 'a',
      order_number: '1001',
      total: 100,
      items: [],
      time_of_supply: at(15, 9),
      payment: { method: 'cash' },
    },
    {
      _id: 'b',
      order_number: 'OFF-9F2A',
      total: 250.5,
      items: [],
      created_at: at(15, 11),
      payment: { method: 'mpesa', mpesa_receipt: 'QK7' },
    },
    {
      _id: 'c',
      order_number: '1000',
      total: 999,
      items: [],
      time_of_supply: at(14, 18),
      payment: { method: 'card' },
      shipping_address: { full_name: 'Amina Njeri' },
    },
  ]);

  it.each([
    ['all', '', ['b', 'a', 'c']],
    ['today', '', ['b', 'a']],
    ['mpesa', '', ['b']],
    ['card', '', ['c']],
    ['unsynced', '', ['b']],
    ['all', ' amina ', ['c']],
    ['all', 'qk7', ['b']],
    ['cash', 'amina', []],
  ] as const)('chip %s with search %j', (filter, search, expected) => {
    expect(recentSales(orders, filter, search, now).map((order) => order._id)).toEqual(expected);
  });

  it("sums today's sales to the cent", () => {
    expect(todaySummary(orders, now)).toEqual({
      count: 2,
      revenueCents: 35050,
      averageCents: 17525,
    });
    expect(todaySummary([], now)).toEqual({ count: 0, revenueCents: 0, averageCents: 0 });
  });
});

describe('collection chips', () => {
  it.each([
    [[{ _id: 'c1', title: 'Fruit' }], [{ _id: 'c1', title: 'Fruit' }]],
    [
      { collections: [{ _id: 'c2', name: 'Dairy' }, { title: 'no id' }] },
      [{ _id: 'c2', title: 'Dairy' }],
    ],
    [{ data: [{ _id: 'c3' }] }, [{ _id: 'c3', title: 'Untitled' }]],
    [{ error: 'nope' }, null],
  ])('reads %j', (body, expected) => {
    expect(parseTillCollections(body)).toEqual(expected);
  });
});

describe('the new customer form', () => {
  it.each([
    ['mia@Example.ke', { email: 'mia@Example.ke' }],
    ['+254 712 345678', { phone: '+254 712 345678' }],
    ['(0712) 34-56', { first_name: '(0712)', last_name: '34-56' }],
    ['071234', { first_name: '071234' }],
    ['  Zawadi  Achieng Otieno ', { first_name: 'Zawadi', last_name: 'Achieng Otieno' }],
    ['', {}],
  ])('fills the form from %j', (search, fields) => {
    expect(prefillFromSearch(search)).toEqual({ ...EMPTY_NEW_CUSTOMER, ...fields });
  });

  const valid = { ...EMPTY_NEW_CUSTOMER, first_name: ' Zawadi ', email: ' Z@Example.KE ' };
  it.each([
    [{ first_name: '  ' }, 'First name is required'],
    [{ email: '' }, 'A valid email is required'],
    [{ email: 'zawadi.example.ke' }, 'A valid email is required'],
    [{ kra_pin: 'P05123456X' }, 'KRA PIN looks wrong - expected e.g. P051234567X'],
    [{ kra_pin: 'B051234567X' }, 'KRA PIN looks wrong - expected e.g. P051234567X'],
  ])('refuses %j', (fields, error) => {
    expect(checkNewSaleCustomer({ ...valid, ...fields })).toEqual({ ok: false, error });
  });

  it('sends the e-mail lower-cased and the PIN only when given', () => {
    expect(checkNewSaleCustomer(valid)).toEqual({
      ok: true,
      body: { first_name: 'Zawadi', last_name: '', email: 'z@example.ke', phone: '' },
    });
    expect(checkNewSaleCustomer({ ...valid, kra_pin: 'p051234567x' })).toMatchObject({
      ok: true,
      body: { kra_pin: 'P051234567X' },
    });
  });
});
