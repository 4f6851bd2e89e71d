import { describe, expect, it } from 'vitest';
import {
  noMatchingOrdersText,
  MAX_SELECTED_ORDERS,
  customerName,
  filterOrders,
  orderReference,
  pageOfOrders,
  printButtonLabel,
  printJobTitle,
  selectionCount,
  toggleAllVisible,
  toggleSelected,
  visibleAction,
  type ListedOrder,
} from './orderList';

const ids = (count: number, prefix = 'o') =>
  Array.from({ length: count }, (_, index) => `${prefix}${index + 1}`);

const orders = (count: number, prefix = 'o'): ListedOrder[] =>
  ids(count, prefix).map((id, index) => ({ _id: id, order_number: String(1000 + index) }));

describe('the selection', () => {
  it.each([
    ['adds a ticked order at the end', ['a'], 'b', true, ['a', 'b']],
    ['removes an unticked order', ['a', 'b'], 'a', false, ['b']],
    ['keeps a ticked order once', ['a'], 'a', true, ['a']],
    ['ignores unticking an order that is not there', ['a'], 'z', false, ['a']],
  ])('%s', (_case, selected, id, ticked, expected) => {
    expect(toggleSelected(selected, id, ticked)).toEqual(expected);
  });

  it('does not change a full selection when another order is ticked', () => {
    const full = ids(MAX_SELECTED_ORDERS);
    expect(toggleSelected(full, 'extra', true)).toBe(full);
    expect(toggleSelected(ids(49), 'extra', true)).toHaveLength(50);
  });

  // The visible orders are the page on screen: ten rows.
  const page = orders(10);
  const shown = ids(10);

  it.each<[string, readonly string[], 'select' | 'deselect' | 'none', readonly string[]]>([
    ['selects the page shown and nothing beyond it', [], 'select', shown],
    [
      'completes a page partly selected',
      ['o3', 'x1'],
      'select',
      ['o3', 'x1', ...shown.filter((id) => id !== 'o3')],
    ],
    ['with 45 selected adds only 5', ids(45, 'x'), 'select', [...ids(45, 'x'), ...ids(5)]],
    [
      'deselects the page once it is all selected, keeping the others',
      ['x1', ...shown],
      'deselect',
      ['x1'],
    ],
    [
      'deselects what it selected on a page the full selection could not take',
      [...ids(45, 'x'), ...ids(5)],
      'deselect',
      ids(45, 'x'),
    ],
    ['does nothing when the selection is full of other orders', ids(50, 'x'), 'none', ids(50, 'x')],
  ])('"Select all visible" %s', (_case, selected, action, expected) => {
    expect(visibleAction(selected, page)).toBe(action);
    expect(toggleAllVisible(selected, page)).toEqual(expected);
  });

  it('can always be undone where it was pressed', () => {
    const selected = toggleAllVisible(ids(3, 'x'), page);
    expect(visibleAction(selected, page)).toBe('deselect');
    expect(toggleAllVisible(selected, page)).toEqual(ids(3, 'x'));
  });

  it('has nothing to do on a page without rows', () => {
    expect(visibleAction(['a'], [])).toBe('none');
    expect(toggleAllVisible(['a'], [])).toEqual(['a']);
  });

  it('counts the selection against every order listed', () => {
    expect(selectionCount(12, 90)).toBe('12 of 90 selected');
  });
});

describe('search and filter', () => {
  const list: ListedOrder[] = [
    {
      _id: 'a1',
      order_number: '1001',
      customer: { first_name: 'Amina', last_name: 'Otieno' },
      fulfillment_status: 'fulfilled',
    },
    { _id: 'b2', order_number: '1002', shipping_address: { full_name: 'Baraka Mwangi' } },
    { _id: 'c3', order_number: '1003', fulfillment_status: 'partial' },
    {
      _id: 'd4',
      order_number: '2004',
      shipping_address: { first_name: 'Njeri', last_name: 'W' },
      fulfillment_status: 'unfulfilled',
    },
  ];
  const found = (filter: 'all' | 'unfulfilled' | 'fulfilled', search: string) =>
    filterOrders(list, filter, search).map((order) => order._id);

  it.each([
    ['all', '', ['a1', 'b2', 'c3', 'd4']],
    ['unfulfilled', '', ['b2', 'c3', 'd4']],
    ['fulfilled', '', ['a1']],
    ['all', '  AMINA ', ['a1']],
    ['all', 'baraka', ['b2']],
    ['all', 'guest', ['c3']],
    ['all', '100', ['a1', 'b2', 'c3']],
    ['all', '1001 amina', ['a1']],
    ['unfulfilled', 'njeri w', ['d4']],
    ['fulfilled', 'baraka', []],
  ] as const)('%s with "%s"', (filter, search, expected) => {
    expect(found(filter, search)).toEqual(expected);
  });

  it.each([
    [{ customer: { first_name: 'Amina', last_name: 'Otieno' } }, 'Amina Otieno'],
    [{ customer: {}, shipping_address: { full_name: 'Baraka Mwangi' } }, 'Baraka Mwangi'],
    [{ shipping_address: { first_name: 'Njeri', last_name: 'Wambui' } }, 'Njeri Wambui'],
    [{ customer: null }, 'Guest'],
  ])('names the customer of %j as %s', (order, name) => {
    expect(customerName(order)).toBe(name);
  });

  it('refers to an order without a number by the end of its id', () => {
    expect(orderReference({ _id: '65f0c0ffee00000000abc123' })).toBe('abc123');
    expect(orderReference({ _id: 'x', order_number: 1042 })).toBe('1042');
  });
});

describe('pages of ten', () => {
  it.each([
    [25, 1, 1, ['o1', 'o10']],
    [25, 3, 3, ['o21', 'o25']],
    [25, 9, 3, ['o21', 'o25']],
    [25, 0, 1, ['o1', 'o10']],
    [0, 2, 1, []],
  ])('%i orders, page %i shows page %i', (count, asked, shown, ends) => {
    const result = pageOfOrders(ids(count), asked);
    expect(result.page).toBe(shown);
    expect([result.rows[0], result.rows.at(-1)].filter(Boolean)).toEqual(ends);
  });
});

describe('print texts', () => {
  it.each([
    [0, 'Packing slip', 'Select orders to print'],
    [1, 'Invoice', 'Print 1 invoice'],
    [3, 'Packing slip', 'Print 3 packing slips'],
  ])('%i of %s: %s', (count, type, label) => {
    expect(printButtonLabel(count, type)).toBe(label);
  });

  it.each([
    [null, 'Delivery manifest', 3, 'Delivery manifest — 3 orders'],
    ['Duka invoice', 'Invoice', 1, 'Duka invoice — 1 order'],
    ['  ', 'Receipt', 2, 'Receipt — 2 orders'],
  ])('title with template %j', (template, type, count, title) => {
    expect(printJobTitle(template, type, count)).toBe(title);
  });
});

describe('an empty filtered list', () => {
  it.each([
    ['a search that found nothing', 'unfulfilled', 'juma', 'No orders match your search'],
    ['the unfulfilled group, no search', 'unfulfilled', '  ', 'No unfulfilled orders'],
    ['the fulfilled group, no search', 'fulfilled', '', 'No fulfilled orders'],
  ] as const)('says so for %s', (_case, filter, search, text) => {
    expect(noMatchingOrdersText(filter, search)).toBe(text);
  });
});
