import { describe, expect, it } from 'vitest';
import { parseOrders, type Order } from '../orderRecord';
import {
  dayHeading,
  formerSaleNumber,
  olderCount,
  recentSales,
  saleCountText,
  saleNumber,
  salesByDay,
} from './recentSales';
import { methodPill, receiptLink, saleDetailTime, syncPill, totalRows } from './saleDetail';

// Tuesday 15 December 2026, mid-afternoon local time.
const now = new Date(2026, 11, 15, 15, 0);
const at = (year: number, month: number, day: number, hour: number) =>
  new Date(year, month, day, hour).toISOString();

function orders(rows: unknown[]) {
  return parseOrders(rows).orders;
}

describe('the day headings', () => {
  it.each([
    ['late today', new Date(2026, 11, 15, 23, 59), 'Today'],
    ['just after midnight yesterday', new Date(2026, 11, 14, 0, 1), 'Yesterday'],
    ['earlier this year', new Date(2026, 11, 13, 12), 'Sunday, 13 December'],
    ['across the new year', new Date(2025, 11, 31, 12), 'Wednesday, 31 December 2025'],
  ])('%s', (_case, date, expected) => {
    expect(dayHeading(date, now)).toBe(expected);
  });

  it.each([
    [1, '1 sale'],
    [2, '2 sales'],
  ])('%i counts as %s', (count, expected) => {
    expect(saleCountText(count)).toBe(expected);
  });
});

describe('sales by day', () => {
  const list = orders([
    { _id: 'a', order_number: '1003', total: 1, items: [], time_of_supply: at(2026, 11, 15, 9) },
    { _id: 'b', order_number: '1002', total: 1, items: [], created_at: at(2026, 11, 14, 20) },
    { _id: 'c', order_number: '1001', total: 1, items: [], created_at: at(2026, 11, 14, 8) },
    { _id: 'd', order_number: '1000', total: 1, items: [], created_at: 'not a time' },
    { _id: 'e', order_number: '999', total: 1, items: [], created_at: at(2026, 11, 10, 8) },
  ]);

  it('groups the newest-first list by local day, undated last', () => {
    const days = salesByDay(recentSales(list, 'all', '', now), now);
    expect(days.map((day) => [day.heading, day.orders.map((order) => order._id)])).toEqual([
      ['Today', ['a']],
      ['Yesterday', ['b', 'c']],
      ['Thursday, 10 December', ['e']],
      ['Undated', ['d']],
    ]);
  });

  it.each([
    [250, 100, 100],
    [150, 100, 50],
    [100, 100, 0],
    [40, 100, 0],
  ])('%i matching with %i shown offers %i older', (matching, shown, expected) => {
    expect(olderCount(matching, shown)).toBe(expected);
  });

  it('names a sale without a number by the end of its id', () => {
    // The order parser refuses such rows; a sale built in memory can still lack one.
    const unnumbered: Order = {
      _id: '65f0c1a2b3c4d5e6f7a8b9c0',
      order_number: '',
      total: 1,
      items: [],
    };
    expect(saleNumber(unnumbered)).toBe('A8B9C0');
  });

  it.each([
    ['a synced sale, by the number it had at the till', '1004', 'OFF-BMQLA4', 'OFF-BMQLA4'],
    ['a sale still waiting, once', 'OFF-BMQLA4', 'OFF-BMQLA4', null],
    ['a sale never made offline, none', '1004', undefined, null],
  ])('names %s', (_case, number, former, shown) => {
    const [order] = orders([
      { _id: 'o1', order_number: number, offline_order_number: former, total: 1, items: [] },
    ]);
    expect(order === undefined ? 'unparsed' : formerSaleNumber(order)).toBe(shown);
  });
});

describe('the sale detail', () => {
  const [mpesa, offline, cash] = orders([
    {
      _id: 'm',
      order_number: '1042',
      client_uuid: 'f1d2c3b4-0000-4000-8000-000000000001',
      total: 1015,
      subtotal: 1100,
      discount: 100,
      service_fee: 15,
      service_fee_rate: 0.015,
      items: [{ title: 'Sugar', price: 550, quantity: 2 }],
      time_of_supply: at(2026, 11, 14, 9),
      etims_sync_status: 'synced',
      payment: { method: 'mpesa', status: 'paid', mpesa_receipt: 'SQK7' },
    },
    {
      _id: 'o',
      order_number: 'OFF-9F2A',
      total: 250,
      items: [{ price: 125, quantity: 2 }],
      created_at: at(2026, 11, 15, 11),
      payment: { method: 'cash' },
    },
    {
      _id: 'c',
      order_number: '1001',
      total: 300,
      shipping_cost: 50,
      service_fee: 3,
      items: [{ title: 'Soap', price: 247, quantity: 1 }],
      created_at: at(2026, 11, 1, 9),
      payment: { method: 'voucher', status: 'paid' },
    },
  ]);
  if (mpesa === undefined || offline === undefined || cash === undefined) {
    throw new Error('fixtures did not parse');
  }

  it.each([
    [
      'an M-Pesa sale with a discount and its fee',
      mpesa,
      [
        ['Subtotal', 110000],
        ['Discount', 10000, true],
        ['M-Pesa fee · 1.5%', 1500],
        ['Total', 101500],
      ],
    ],
    [
      'a sale without a subtotal adds up its lines',
      offline,
      [
        ['Subtotal', 25000],
        ['Total', 25000],
      ],
    ],
    [
      'shipping and a fee without a rate',
      cash,
      [
        ['Subtotal', 24700],
        ['Shipping', 5000],
        ['Fee', 300],
        ['Total', 30000],
      ],
    ],
  ] as const)('totals: %s', (_case, order, expected) => {
    expect(
      totalRows(order).map((row) =>
        row.minus === true ? [row.label, row.cents, true] : [row.label, row.cents],
      ),
    ).toEqual(expected);
  });

  it.each([
    [mpesa, 'eTIMS synced', 'M-Pesa · paid', /Yesterday 09:00/],
    [offline, 'Syncing', 'Cash', /Today 11:00/],
    [cash, 'eTIMS pending', 'Cash · paid', /1 Dec 2026/],
  ])('pills and time of %#', (order, sync, method, time) => {
    expect(syncPill(order).text).toBe(sync);
    expect(methodPill(order)).toBe(method);
    expect(saleDetailTime(order, now)).toMatch(time);
  });

  it.each([
    [mpesa, { url: expect.stringMatching(/f1d2c3b4-0000-4000-8000-000000000001$/) as unknown }],
    [offline, { missing: 'Receipt link becomes available once this sale syncs.' }],
    [cash, { missing: 'No receipt link available for this sale.' }],
  ])('receipt link of %#', (order, expected) => {
    expect(receiptLink(order)).toEqual(expected);
  });
});
