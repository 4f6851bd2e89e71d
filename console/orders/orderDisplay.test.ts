import { describe, expect, it } from 'vitest';
import {
  channelWithLocation,
  customerName,
  etimsBadge,
  isCancelled,
  itemsSummary,
  orderDateText,
  tagsSummary,
} from './orderDisplay';
import type { Order } from './orderRecord';

function order(fields: Partial<Order> = {}): Order {
  return { _id: 'a'.repeat(24), order_number: '#1', total: 100, items: [], ...fields };
}

describe('channel label', () => {
  it.each<[string, Partial<Order>, string]>([
    ['the backend channel first', { channel: 'WhatsApp', platform: 'pos' }, 'WhatsApp'],
    ['a till sale', { platform: 'POS' }, 'Point of Sale'],
    ['an offline till sale', { platform: 'pos-offline', source: 'app' }, 'Point of Sale'],
    ['an order entered by hand', { source: 'Seller_App' }, 'Manual'],
    ['anything else', { source: 'storefront' }, 'Online Store'],
    [
      'with the location',
      { platform: 'pos', location_name: 'Kawangware' },
      'Point of Sale · Kawangware',
    ],
  ])('shows %s', (_case, fields, label) => {
    expect(channelWithLocation(order(fields))).toBe(label);
  });
});

describe('customer name', () => {
  it.each<[Partial<Order>, string]>([
    [{ customer: { first_name: 'Amina', last_name: 'Wanjiru' } }, 'Amina Wanjiru'],
    [{ customer: { last_name: 'Otieno' } }, 'Otieno'],
    [{ customer: {}, shipping_address: { full_name: 'Baraka O.' } }, 'Baraka O.'],
    [{}, '—'],
  ])('%j is %s', (fields, name) => {
    expect(customerName(order(fields))).toBe(name);
  });
});

describe('items summary', () => {
  it.each<[Partial<Order>, string]>([
    [{ items: [{ title: 'Sugar', quantity: 1 }] }, 'Sugar'],
    [{ items: [{ title: 'Sugar' }, { title: 'Salt' }] }, 'Sugar +1'],
    [{ items: [{ title: 'Sugar' }], item_count: 6 }, 'Sugar +5'],
    [{ items: [{}] }, '1 item'],
    [{ items: [{}], item_count: 3 }, '3 items'],
    [{ items: [] }, '0 items'],
  ])('%j reads %s', (fields, summary) => {
    expect(itemsSummary(order(fields))).toBe(summary);
  });
});

describe('eTIMS badge', () => {
  it.each([
    ['synced', 'eTIMS synced'],
    ['pending', 'eTIMS pending'],
    ['failed', 'eTIMS failed'],
    ['failed_permanent', 'eTIMS failed'],
    ['skipped', 'eTIMS skipped'],
    ['queued', null],
    [undefined, null],
  ])('%s shows %s', (status, label) => {
    expect(etimsBadge(order({ etims_sync_status: status }))?.label ?? null).toBe(label);
  });
});

describe('row details', () => {
  it.each<[Partial<Order>, boolean]>([
    [{ cancelled: true, status: 'delivered' }, true],
    [{ status: 'cancelled' }, true],
    [{ status: 'canceled' }, false],
    [{ cancelled: false, status: 'pending' }, false],
  ])('%j counts as cancelled: %s', (fields, cancelled) => {
    expect(isCancelled(order(fields))).toBe(cancelled);
  });

  it.each<[readonly string[] | undefined, string]>([
    [undefined, '—'],
    [[], '—'],
    [['vip'], 'vip'],
    [['vip', 'repeat', 'nairobi'], 'vip +2'],
  ])('tags %j read %s', (tags, text) => {
    expect(tagsSummary(order(tags === undefined ? {} : { tags }))).toBe(text);
  });

  it.each([
    ['2026-03-04T09:05:00', 'Mar 4 at 9:05 am'],
    ['2026-12-31T00:00:00', 'Dec 31 at 12:00 am'],
    ['2026-07-15T12:30:00', 'Jul 15 at 12:30 pm'],
    ['2026-07-15T23:59:00', 'Jul 15 at 11:59 pm'],
    ['yesterday', '—'],
  ])('dates %s as %s', (createdAt, text) => {
    expect(orderDateText(order({ created_at: createdAt }))).toBe(text);
  });
});
