import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatPrice } from '../money';
import { useFakeClock } from '../testing/fakeClock';
import { filterNavigationEntries, NAVIGATION_ENTRIES } from './paletteEntries';
import { moveHighlight, nothingMatches, paletteGroups } from './paletteList';
import {
  NO_RESULTS,
  recordsOf,
  searchBackend,
  type SearchResults,
  type SearchSources,
} from './paletteSearch';
import { createSearchScheduler } from './searchScheduler';

const titles = (query: string) => filterNavigationEntries(query).map((entry) => entry.title);

describe('navigation entries', () => {
  it('lists every page and then one entry per tool, subtitled up to its first full stop', () => {
    expect(titles('')).toHaveLength(NAVIGATION_ENTRIES.length);
    const printer = NAVIGATION_ENTRIES.find((entry) => entry.title === 'Order printer');
    expect(printer).toMatchObject({
      subtitle: 'Tool · Print invoices, packing slips, pick lists and receipts',
      to: '/tools/order-printer',
    });
    expect(new Set(NAVIGATION_ENTRIES.map((entry) => entry.id)).size).toBe(
      NAVIGATION_ENTRIES.length,
    );
  });

  it.each([
    // One character already filters, on title, subtitle or keywords, ignoring case.
    ['K', ['Abandoned checkouts', 'Inventory', 'Marketing', 'Order printer']],
    ['RECOVER', ['Abandoned checkouts']],
    // Keywords find entries whose words do not show.
    ['vouchers', ['Discounts']],
    ['dns', ['Domains']],
  ])('the query %s keeps %j first', (query, expected) => {
    expect(titles(query).slice(0, expected.length)).toEqual(expected);
  });

  it('keeps nothing when no entry has the letter', () => {
    expect(titles('j')).toEqual([]);
  });
});

describe('backend searches', () => {
  function sources(answers: Partial<Record<keyof SearchSources, unknown>> = {}) {
    const calls: [string, unknown][] = [];
    const source =
      (name: keyof SearchSources) =>
      (params: unknown): Promise<unknown> => {
        calls.push([name, params]);
        const answer = answers[name];
        return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer ?? []);
      };
    return {
      calls,
      sources: {
        listProducts: source('listProducts'),
        listOrders: source('listOrders'),
        listCustomers: source('listCustomers'),
      } satisfies SearchSources,
    };
  }

  it('asks nothing for fewer than two characters after trimming', async () => {
    const { calls, sources: s } = sources();
    expect(await searchBackend(' k ', s)).toBe(NO_RESULTS);
    expect(calls).toEqual([]);
  });

  it('runs the three searches with their limits', async () => {
    const { calls, sources: s } = sources();
    await searchBackend('  un ', s);
    expect(calls).toEqual([
      ['listProducts', { search: 'un', limit: 5 }],
      ['listOrders', { limit: 50 }],
      ['listCustomers', { search: 'un', limit: 5 }],
    ]);
  });

  it('maps each kind to its title, subtitle and screen', async () => {
    const { sources: s } = sources({
      listProducts: {
        products: [
          { _id: 'p1', title: 'Unga 2kg', status: 'active', price: 210 },
          { _id: 'p2', status: 'draft', price: '99.5' },
        ],
      },
      listOrders: {
        orders: [
          {
            _id: 'o1',
            order_number: 'KV-1042',
            status: 'pending',
            customer: { first_name: 'Wanjiru', last_name: 'Mwangi' },
          },
          {
            _id: 'o2',
            order_number: 7,
            status: 'paid',
            shipping_address: { full_name: 'Juma Unguja' },
          },
          { _id: 'o3', order_number: 'KV-1', customer: { first_name: 'Otieno' } },
          // The local backend's numbers carry their own "#".
          {
            _id: 'o4',
            order_number: '#1093',
            status: 'delivered',
            shipping_address: { full_name: 'Halima Unda' },
          },
        ],
      },
      listCustomers: [
        { _id: 'c1', first_name: 'Achieng', last_name: 'Un', email: 'a@x.ke' },
        { _id: 'c2', email: 'only@mail.ke' },
        { _id: 'c3' },
      ],
    });
    const results = await searchBackend('un', s);

    expect(results.products).toEqual([
      {
        id: 'p1',
        kind: 'products',
        title: 'Unga 2kg',
        subtitle: `active · ${formatPrice(210)}`,
        to: '/product/p1',
      },
      {
        id: 'p2',
        kind: 'products',
        title: 'Untitled product',
        subtitle: `draft · ${formatPrice(99.5)}`,
        to: '/product/p2',
      },
    ]);
    // Orders are matched on the device: the number, the customer's names or the shipping name.
    expect(results.orders.map((order) => [order.title, order.subtitle, order.to])).toEqual([
      ['#7', 'Juma Unguja · paid', '/order/o2'],
      ['#1093', 'Halima Unda · delivered', '/order/o4'],
    ]);
    expect(results.customers.map((customer) => [customer.title, customer.subtitle])).toEqual([
      ['Achieng Un', 'a@x.ke'],
      ['only@mail.ke', 'only@mail.ke'],
      ['Customer', ''],
    ]);
  });

  it('finds orders by number or customer name, ignoring case', async () => {
    const orders = [
      {
        _id: 'o1',
        order_number: 'KV-1042',
        customer: { first_name: 'Wanjiru', last_name: 'Mwangi' },
      },
      { _id: 'o2', order_number: 'KV-2000', customer: { first_name: 'Baraka' } },
    ];
    const { sources: s } = sources({ listOrders: orders });
    expect((await searchBackend('kv-10', s)).orders.map((o) => o.id)).toEqual(['o1']);
    expect((await searchBackend('MWANGI', s)).orders.map((o) => o.id)).toEqual(['o1']);
  });

  it('keeps at most five per group, and the others when one search fails', async () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ _id: `p${i}`, title: `Unga ${i}` }));
    const { sources: s } = sources({
      listProducts: many,
      listOrders: new TypeError('fetch failed'),
    });
    const results = await searchBackend('unga', s);
    expect(results.products).toHaveLength(5);
    expect(results.orders).toEqual([]);
  });

  it.each([
    ['a bare list', [{ _id: 'a' }], 1],
    ['a products member', { products: [{ _id: 'a' }] }, 1],
    ['an items member', { items: [{ _id: 'a' }, { _id: 'b' }], total: 2 }, 2],
    ['a buyers member', { buyers: [{ _id: 'a' }] }, 1],
    ['a customers member', { customers: [{ _id: 'a' }, 'junk'] }, 1],
    ['no list', { message: 'ok' }, 0],
    ['nothing', null, 0],
  ])('reads the records of %s', (_, body, count) => {
    expect(recordsOf(body)).toHaveLength(count);
  });
});

describe('the palette list', () => {
  const withOrder: SearchResults = {
    ...NO_RESULTS,
    orders: [{ id: 'o1', kind: 'orders', title: '#12', subtitle: '', to: '/order/o1' }],
  };

  it('orders the groups and leaves out empty ones', () => {
    expect(paletteGroups('zzz', withOrder).map((group) => group.heading)).toEqual(['Orders']);
    expect(paletteGroups('', NO_RESULTS).map((group) => group.heading)).toEqual(['Jump to']);
  });

  it.each([
    ['zz', 0, false, 'Nothing matches “zz”'],
    ['zz', 0, true, null],
    ['zz', 1, false, null],
    ['z', 0, false, null],
  ])('for %s with %i items (searching: %s) says %s', (query, count, searching, expected) => {
    expect(nothingMatches(query, count, searching)).toBe(expected);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [-1, 3, -1, 2],
    [0, 0, 1, -1],
  ] as const)('moves the highlight from %i of %i by %i to %i', (from, count, step, expected) => {
    expect(moveHighlight(from, count, step)).toBe(expected);
  });
});

describe('searching while typing', () => {
  beforeEach(() => {
    useFakeClock();
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it('searches once, for the last query, after typing pauses', async () => {
    const search = vi.fn((query: string) => Promise.resolve(query.toUpperCase()));
    const onResults = vi.fn();
    const scheduler = createSearchScheduler({ delayMs: 250, search, onResults });

    scheduler.update('u');
    await vi.advanceTimersByTimeAsync(300);
    expect(search).not.toHaveBeenCalled();

    scheduler.update('un');
    await vi.advanceTimersByTimeAsync(200);
    scheduler.update('ung');
    await vi.advanceTimersByTimeAsync(249);
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(search.mock.calls).toEqual([['ung']]);
    expect(onResults).toHaveBeenCalledWith('ung', 'UNG');
  });

  it('drops the answer of a query that was replaced while it ran', async () => {
    let answer: (value: string) => void = () => undefined;
    const search = vi.fn(() => new Promise<string>((resolve) => (answer = resolve)));
    const onResults = vi.fn();
    const scheduler = createSearchScheduler({ delayMs: 250, search, onResults });

    scheduler.update('unga');
    await vi.advanceTimersByTimeAsync(250);
    scheduler.update('u');
    answer('late');
    await vi.advanceTimersByTimeAsync(0);
    expect(onResults).not.toHaveBeenCalled();

    scheduler.update('sukari');
    await vi.advanceTimersByTimeAsync(250);
    scheduler.dispose();
    answer('after close');
    await vi.advanceTimersByTimeAsync(0);
    expect(onResults).not.toHaveBeenCalled();
  });
});
