import { describe, expect, it } from 'vitest';
import {
  formatShillings,
  orderDate,
  orderImage,
  orderTitle,
  orderTotal,
  statusLabel,
  statusTone,
} from './recentOrders';

describe('a recent order row', () => {
  it.each([
    ['one item', { order_number: 'KV-1', items: [{ title: 'Mug' }] }, 'Mug'],
    [
      'three items',
      { order_number: 'KV-2', items: [{ title: 'Mug' }, { title: 'Tea' }, { title: 'Sugar' }] },
      'Mug +2 more',
    ],
    ['a first item without a title', { order_number: 'KV-3', items: [{ price: 5 }] }, 'KV-3'],
    ['no items', { order_number: 'KV-4' }, 'KV-4'],
  ])('%s is titled %j', (_case, order, title) => {
    expect(orderTitle(order)).toBe(title);
  });

  it.each([
    [{ items: [{ image: 'https://img/a.jpg' }] }, 'https://img/a.jpg'],
    [{ items: [{ image: { url: 'https://img/b.jpg' } }] }, 'https://img/b.jpg'],
    [{ items: [{ image: '' }] }, null],
    [{}, null],
  ])('takes the first item’s picture from %j', (order, image) => {
    expect(orderImage(order)).toBe(image);
  });

  it.each([
    ['delivered', 'Delivered', 'success'],
    ['pending', 'Pending', 'warning'],
    ['cancelled', 'Cancelled', 'danger'],
    ['processing', 'Processing', 'info'],
    ['shipped', 'Shipped', 'info'],
    ['awaiting_shipping_quote', 'Awaiting_shipping_quote', 'neutral'],
  ])('status %s reads %s in %s', (status, label, tone) => {
    expect(statusLabel({ status })).toBe(label);
    expect(statusTone({ status })).toBe(tone);
  });

  it('formats money in shillings without forced decimals, and 0 when absent', () => {
    expect(formatShillings(orderTotal({ total: 1500 }))).toBe(formatShillings(1500));
    expect(formatShillings(1500)).toMatch(/^Ksh\s?1,500$/);
    expect(formatShillings(1500.5)).toMatch(/^Ksh\s?1,500\.5$/);
    expect(orderTotal({})).toBe(0);
    expect(orderTotal({ total: 'n/a' })).toBe(0);
  });

  it('dates in en-US with short month, day, hour and two-digit minute', () => {
    const createdAt = new Date(2025, 2, 4, 9, 5).toISOString();
    expect(orderDate({ created_at: createdAt })).toBe('Mar 4, 9:05 AM');
    expect(orderDate({ created_at: 'soon' })).toBe('');
  });
});
