import { describe, expect, it } from 'vitest';
import { exportFileName, ordersCsv } from './orderExport';
import type { Order } from './orderRecord';

const HEADER = '"Order","Date","Customer","Total","Payment","Fulfillment","Items","Status"';

describe('ordersCsv', () => {
  it('writes one quoted line per order under the headings', () => {
    const orders: Order[] = [
      {
        _id: 'a'.repeat(24),
        order_number: '#1090',
        created_at: '2026-03-04T12:05:00.000+03:00',
        customer: { first_name: 'Amina', last_name: 'Wanjiru' },
        total: 1630,
        payment: { status: 'paid' },
        fulfillment_status: 'fulfilled',
        item_count: 6,
        items: [{ title: 'Maize flour' }],
        status: 'delivered',
      },
      { _id: 'b'.repeat(24), order_number: 'OFF-1A2B3C', total: 99.5, items: [{}, {}] },
    ];
    expect(ordersCsv(orders).split('\n')).toEqual([
      HEADER,
      '"#1090","2026-03-04T09:05:00.000Z","Amina Wanjiru","1630.00","paid","fulfilled","6","delivered"',
      '"OFF-1A2B3C","","—","99.50","pending","unfulfilled","2",""',
    ]);
  });

  it('doubles quotes inside a field and keeps commas and line breaks inside their field', () => {
    const csv = ordersCsv([
      {
        _id: 'c'.repeat(24),
        order_number: '#7',
        customer: { first_name: 'Mama "Mboga"', last_name: 'Shop, Ltd\nNairobi' },
        total: 1.005,
        items: [],
      },
    ]);
    const line = csv.slice(HEADER.length + 1);
    expect(line).toBe(
      '"#7","","Mama ""Mboga"" Shop, Ltd\nNairobi","1.00","pending","unfulfilled","0",""',
    );
  });

  it.each([
    ['=HYPERLINK("http://x","Pay")', `"'=HYPERLINK(""http://x"",""Pay"")"`],
    ['@SUM(1+1)', `"'@SUM(1+1)"`],
    ['-1+1', `"'-1+1"`],
  ])('keeps a customer named %s as text, not a formula', (name, cell) => {
    const csv = ordersCsv([
      {
        _id: 'd'.repeat(24),
        order_number: '#8',
        customer: { first_name: name },
        total: 10,
        items: [],
      },
    ]);
    expect(csv.slice(HEADER.length + 1)).toBe(
      `"#8","",${cell},"10.00","pending","unfulfilled","0",""`,
    );
  });

  it('writes only the headings for no orders', () => {
    expect(ordersCsv([])).toBe(HEADER);
  });
});

describe('exportFileName', () => {
  it.each([
    ['2026-03-04T12:00:00.000Z', 'orders-2026-03-04.csv'],
    // 01:30 in Nairobi is still the previous day in UTC.
    ['2026-03-04T22:30:00.000Z', 'orders-2026-03-04.csv'],
    ['2026-12-31T23:59:59.999Z', 'orders-2026-12-31.csv'],
  ])('at %s is %s', (at, name) => {
    expect(exportFileName(Date.parse(at))).toBe(name);
  });
});
