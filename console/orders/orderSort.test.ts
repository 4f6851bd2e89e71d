import { describe, expect, it } from 'vitest';
import type { Order } from './orderRecord';
import {
  DEFAULT_SORT,
  nextSortField,
  reverseSort,
  sortByHeading,
  sortOrders,
  type OrderSort,
} from './orderSort';

function order(number: string, fields: Partial<Order>): Order {
  return { _id: number.padStart(24, '0'), order_number: number, total: 0, items: [], ...fields };
}

const orders: Order[] = [
  order('1009', {
    created_at: '2026-03-02T08:00:00Z',
    total: 99.5,
    customer: { first_name: 'Zawadi' },
  }),
  order('1010', {
    created_at: '2026-03-03T08:00:00Z',
    total: 1250,
    customer: { first_name: 'amina' },
  }),
  order('1002', { created_at: 'not a date', total: 5, customer: { first_name: 'Baraka' } }),
  order('1011', { created_at: '2026-03-01T08:00:00Z', total: 300 }),
];

const numbers = (sorted: Order[]) => sorted.map((entry) => entry.order_number);

describe('sortOrders', () => {
  it.each<[OrderSort, string[]]>([
    [{ field: 'date', direction: 'desc' }, ['1010', '1009', '1011', '1002']],
    [{ field: 'date', direction: 'asc' }, ['1002', '1011', '1009', '1010']],
    [{ field: 'total', direction: 'desc' }, ['1010', '1011', '1009', '1002']],
    [{ field: 'order', direction: 'asc' }, ['1002', '1009', '1010', '1011']],
    // Compared as locale text: case does not split names, and "—" sorts before letters.
    [{ field: 'customer', direction: 'asc' }, ['1011', '1010', '1002', '1009']],
  ])('sorts by %j', (sort, expected) => {
    expect(numbers(sortOrders(orders, sort))).toEqual(expected);
  });

  it('leaves the loaded list as it was', () => {
    const before = numbers(orders);
    sortOrders(orders, { field: 'total', direction: 'asc' });
    expect(numbers(orders)).toEqual(before);
  });
});

describe('choosing the sort', () => {
  it('sorts by a pressed heading descending, and reverses on a second press', () => {
    const byTotal = sortByHeading(DEFAULT_SORT, 'total');
    expect(byTotal).toEqual({ field: 'total', direction: 'desc' });
    expect(sortByHeading(byTotal, 'total')).toEqual({ field: 'total', direction: 'asc' });
  });

  it('steps "Sort by" through date, order, total, customer and back', () => {
    const fields: string[] = [];
    let sort: OrderSort = { field: 'date', direction: 'asc' };
    for (let step = 0; step < 5; step += 1) {
      sort = nextSortField(sort);
      fields.push(sort.field);
    }
    expect(fields).toEqual(['order', 'total', 'customer', 'date', 'order']);
    expect(sort.direction).toBe('asc');
    expect(reverseSort(sort).direction).toBe('desc');
  });
});
