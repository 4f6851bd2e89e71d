import { describe, expect, it } from 'vitest';
import { loadAllOrders, parseOrderPage } from './orderPages';
import type { ListedOrder } from './orderList';

describe('an order list answer', () => {
  it.each([
    ['a bare list', [{ _id: 'a' }, { _id: 'b' }], ['a', 'b'], 1],
    ['orders with a page count', { orders: [{ _id: 'a' }], total_pages: 7 }, ['a'], 7],
    ['items instead of orders', { items: [{ _id: 'a' }], total_pages: 2 }, ['a'], 2],
    ['no count', { orders: [{ _id: 'a' }] }, ['a'], 1],
    ['no orders at all', { total_pages: 0 }, [], 1],
    ['entries without an id', { orders: [{ _id: 'a' }, { order_number: 3 }, null, 'x'] }, ['a'], 1],
    ['a count that is not a number', { orders: [], total_pages: '4' }, [], 1],
    ['nothing readable', 'oops', [], 1],
  ])('reads %s', (_case, answer, expectedIds, totalPages) => {
    const page = parseOrderPage(answer);
    expect(page.orders.map((order) => order._id)).toEqual(expectedIds);
    expect(page.totalPages).toBe(totalPages);
  });
});

interface Run {
  appended: string[][];
  asked: number[];
  mostInFlight: number;
  warnings: string[];
}

/** A backend of `pages` pages, one order each; `failing` pages reject. */
async function run(
  pages: number,
  { failing = [] as number[], stopAfter = Infinity, repeat = false } = {},
): Promise<Run> {
  const result: Run = { appended: [], asked: [], mostInFlight: 0, warnings: [] };
  let inFlight = 0;
  await loadAllOrders({
    fetchPage: async (page) => {
      result.asked.push(page);
      inFlight += 1;
      result.mostInFlight = Math.max(result.mostInFlight, inFlight);
      // Later pages answer first, as parallel requests may.
      await new Promise((resolve) => setTimeout(resolve, (pages - page) % 3));
      inFlight -= 1;
      if (failing.includes(page)) throw new Error(`page ${page} failed`);
      const orders: ListedOrder[] = [{ _id: `p${page}` }];
      // New sales push the last order of a page onto the next one.
      if (repeat && page > 1) orders.unshift({ _id: `p${page - 1}` });
      return { orders, total_pages: pages };
    },
    append: (orders) => result.appended.push(orders.map((order) => order._id)),
    stopped: () => result.appended.length >= stopAfter,
    warn: (message) => result.warnings.push(message),
  });
  return result;
}

describe('loading every order', () => {
  it('shows page 1 alone, then appends the rest four pages at a time in page order', async () => {
    const result = await run(10);
    expect(result.appended).toEqual([
      ['p1'],
      ['p2', 'p3', 'p4', 'p5'],
      ['p6', 'p7', 'p8', 'p9'],
      ['p10'],
    ]);
    expect(result.asked[0]).toBe(1);
    expect(result.mostInFlight).toBe(4);
    expect(result.warnings).toEqual([]);
  });

  it('logs a failed page and keeps the rest of its group and the later groups', async () => {
    const result = await run(6, { failing: [3] });
    expect(result.appended).toEqual([['p1'], ['p2', 'p4', 'p5'], ['p6']]);
    expect(result.warnings).toEqual(['Failed to load orders']);
  });

  it('stops after a failed first page', async () => {
    const result = await run(6, { failing: [1] });
    expect(result.appended).toEqual([]);
    expect(result.asked).toEqual([1]);
    expect(result.warnings).toEqual(['Failed to load orders']);
  });

  it('asks for nothing more once the screen is left', async () => {
    const result = await run(10, { stopAfter: 2 });
    expect(result.appended).toHaveLength(2);
    expect(result.asked).toEqual([1, 2, 3, 4, 5]);
  });

  it('appends an order that moved to the next page only once', async () => {
    const result = await run(3, { repeat: true });
    expect(result.appended.flat()).toEqual(['p1', 'p2', 'p3']);
  });
});
