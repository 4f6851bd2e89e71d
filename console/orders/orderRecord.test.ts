import { describe, expect, it } from 'vitest';
import { parseOrder, parseOrderPage } from './orderRecord';

const ID = '6b2114c72cdda6e170d9134b';
const base = { _id: ID, order_number: '#1090', total: 1630, items: [] };

describe('parseOrder', () => {
  it('keeps a backend row whole, with its eTIMS fields and fields it does not know', () => {
    const row = {
      ...base,
      etims_sync_status: 'synced',
      etims_cu_number: 'KRACU1578735772',
      payment: { status: 'paid', method: 'cash' },
      items: [{ title: 'Maize flour', price: 185, quantity: 2, image: { url: 'a.png' } }],
      stock_movements: [{ quantity: 2 }],
    };
    const parsed = parseOrder(row);
    expect(parsed).toEqual({ ok: true, order: row });
  });

  it.each([
    ['not an object', 'x', 'an order must be an object, got "x"'],
    ['no _id', { ...base, _id: undefined }, 'order _id must be a non-empty text, got nothing'],
    ['an empty _id', { ...base, _id: '' }, 'order _id must be a non-empty text, got ""'],
    [
      'no order number',
      { ...base, order_number: null },
      `order ${ID}: order_number must be a text, got null`,
    ],
    ['no total', { ...base, total: undefined }, `order ${ID}: total must be a number, got nothing`],
    [
      'a total that is no number',
      { ...base, total: 'abc' },
      `order ${ID}: total must be a number, got "abc"`,
    ],
    [
      'an infinite total',
      { ...base, total: '1e999' },
      `order ${ID}: total must be a number, got "1e999"`,
    ],
  ])('refuses a row with %s, naming the value', (_case, row, error) => {
    expect(parseOrder(row)).toEqual({ ok: false, error });
  });

  it('reads amounts sent as text and a numeric order number', () => {
    const parsed = parseOrder({ ...base, order_number: 1090, total: '1250.50', subtotal: '1200' });
    expect(parsed.ok && parsed.order).toMatchObject({
      order_number: '1090',
      total: 1250.5,
      subtotal: 1200,
    });
  });

  it('drops known fields of the wrong type so the screens use their fall-backs', () => {
    const parsed = parseOrder({
      ...base,
      items: 'none',
      status: 7,
      cancelled: 'yes',
      item_count: 'many',
      payment: 'paid',
      customer: { first_name: 'Amina', last_name: 42 },
      tags: ['vip', 3, null, 'repeat'],
      etims_sync_status: null,
    });
    expect(parsed.ok).toBe(true);
    if (!parsed.ok) return;
    const order = parsed.order;
    expect(order.items).toEqual([]);
    expect(order.customer).toEqual({ first_name: 'Amina' });
    expect(order.tags).toEqual(['vip', 'repeat']);
    for (const field of ['status', 'cancelled', 'item_count', 'payment', 'etims_sync_status']) {
      expect(order).not.toHaveProperty(field);
    }
  });

  it.each([
    ['a URL text', 'p.png', 'p.png'],
    ['an object with a url', { url: 'p.png', width: 10 }, { url: 'p.png' }],
    ['an object without a url', { width: 10 }, undefined],
    ['a number', 12, undefined],
  ])('reads a line image given as %s', (_case, image, expected) => {
    const parsed = parseOrder({ ...base, items: [{ title: 'Soap', image }, 'not a line'] });
    expect(parsed.ok && parsed.order.items).toEqual([
      expected === undefined ? { title: 'Soap' } : { title: 'Soap', image: expected },
    ]);
  });
});

describe('parseOrderPage', () => {
  const good = { ...base };
  const bad = { _id: 'b'.repeat(24), order_number: '#2', total: null };

  it.each([
    ['an object with orders and total', { orders: [good], total: 90 }, 90],
    ['a bare array, its length as the total', [good, good], 2],
    ['an object without a total', { orders: [good] }, 1],
    ['a negative total', { orders: [good], total: -4 }, 1],
  ])('reads %s', (_case, body, total) => {
    expect(parseOrderPage(body).total).toBe(total);
  });

  it('keeps the readable rows and says why the others were skipped', () => {
    const page = parseOrderPage({ orders: [good, bad], total: 2 });
    expect(page.orders.map((order) => order._id)).toEqual([ID]);
    expect(page.refused).toEqual([`order ${'b'.repeat(24)}: total must be a number, got null`]);
  });

  it.each([[null], [{ error: 'oops' }], ['<html>']])(
    'refuses an answer without a list: %j',
    (body) => {
      expect(() => parseOrderPage(body)).toThrow(/has no orders list/);
    },
  );
});
