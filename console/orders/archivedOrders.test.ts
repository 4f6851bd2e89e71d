import { describe, expect, it } from 'vitest';
import {
  archivedCustomerName,
  archivedItemsSummary,
  initials,
  relativeDate,
  searchArchived,
  statusTone,
} from './archivedOrders';
import type { Order } from './orderRecord';

function order(fields: Partial<Order> = {}): Order {
  return { _id: 'a'.repeat(24), order_number: '#1', total: 100, items: [], ...fields };
}

describe('archived rows', () => {
  it.each<[Partial<Order>, string]>([
    [{ customer: { first_name: 'Amina', last_name: 'Wanjiru' } }, 'Amina Wanjiru'],
    [{ shipping_address: { full_name: '  Baraka Otieno ' } }, 'Baraka Otieno'],
    [{ shipping_address: { full_name: '   ' } }, 'No customer'],
    [{}, 'No customer'],
  ])('names the customer of %j as %s', (fields, name) => {
    expect(archivedCustomerName(order(fields))).toBe(name);
  });

  it.each<[Partial<Order>, string]>([
    [{ items: [{ title: 'Sugar' }], item_count: 3 }, 'Sugar +2'],
    [{ items: [{}], item_count: 1 }, '1 item'],
    [{ items: [{}] }, '0 items'],
    [{ items: [], item_count: 4 }, '4 items'],
  ])('summarises the items of %j as %s', (fields, summary) => {
    expect(archivedItemsSummary(order(fields))).toBe(summary);
  });

  it.each([
    ['', '?'],
    ['   ', '?'],
    ['amina', 'AM'],
    ['Amina Wanjiru', 'AW'],
    ['mama  mboga fresh', 'MF'],
  ])('takes the initials of %j as %s', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });

  it.each([
    ['Delivered', 'success'],
    ['fulfilled', 'success'],
    ['canceled', 'danger'],
    ['refunded', 'danger'],
    ['draft', 'neutral'],
    ['archived', 'info'],
    [undefined, 'info'],
  ])('colours status %s as %s', (status, tone) => {
    expect(statusTone(status)).toBe(tone);
  });
});

describe('searchArchived', () => {
  const orders = [
    order({ _id: '1', order_number: '#1090', customer: { first_name: 'Amina' } }),
    order({ _id: '2', order_number: '#1091', shipping_address: { email: 'Baraka@Duka.co.ke' } }),
    order({ _id: '3', order_number: '#1092', items: [{ title: 'Maize flour' }] }),
  ];

  it.each([
    ['', ['1', '2', '3']],
    ['  #109  ', ['1', '2', '3']],
    ['AMINA', ['1']],
    ['duka.co', ['2']],
    ['maize', ['3']],
    ['1091', ['2']],
    ['sugar', []],
  ])('finds %j in %j', (text, ids) => {
    expect(searchArchived(orders, text).map((entry) => entry._id)).toEqual(ids);
  });
});

describe('relativeDate', () => {
  const now = new Date(2026, 2, 4, 15, 0).getTime();
  it.each([
    [undefined, '—'],
    ['soon', '—'],
    [new Date(2026, 2, 4, 9, 5).toISOString(), 'Today 9:05'],
    [new Date(2026, 2, 3, 23, 59).toISOString(), 'Yesterday'],
    [new Date(2026, 1, 14, 10, 0).toISOString(), '14 Feb'],
    [new Date(2025, 11, 31, 10, 0).toISOString(), '31 Dec 2025'],
  ])('dates %s as %s', (iso, text) => {
    expect(relativeDate(iso, now)).toBe(text);
  });
});
