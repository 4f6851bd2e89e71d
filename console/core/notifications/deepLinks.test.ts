import { describe, expect, it } from 'vitest';
import { deeplinkForNotification, routerPath } from './deepLinks';

describe('deeplinkForNotification', () => {
  it.each<[string, unknown, string | null]>([
    ['no data', undefined, null],
    ['data that is not a record', 'order_update', null],
    ['an order update with its order', { type: 'order_update', order_id: 'o1' }, '/order/o1'],
    ['an order update without an order', { type: 'order_update' }, '/orders'],
    ['an order update with a blank order', { type: 'order_update', order_id: ' ' }, '/orders'],
    ['a payout', { type: 'payout' }, '/finance/transactions'],
    ['a payout sent', { type: 'payout_sent' }, '/finance/transactions'],
    ['a card settlement', { type: 'card_settled' }, '/finance/transactions'],
    ['an M-Pesa paybill payment', { type: 'c2b' }, '/finance/transactions'],
    ['any other type', { type: 'product' }, '/notifications'],
    ['a type that is not a text', { type: 7, order_id: 'o1' }, null],
    [
      'an action route, whatever the type',
      { type: 'payout', action_url: ' /(app)/order/o9 ' },
      '/order/o9',
    ],
    [
      'a blank action route falls back to the type',
      { type: 'payout', action_url: '  ' },
      '/finance/transactions',
    ],
    [
      'an action route without groups',
      { action_url: '/settings/notifications' },
      '/settings/notifications',
    ],
    ['an outside link', { action_url: 'https://pay.example/x' }, 'https://pay.example/x'],
  ])('%s', (_case, data, expected) => {
    expect(deeplinkForNotification(data)).toBe(expected);
  });

  it('keeps an order id with reserved characters inside its path segment', () => {
    expect(deeplinkForNotification({ type: 'order_update', order_id: 'a/b' })).toBe('/order/a%2Fb');
  });
});

describe('routerPath', () => {
  it.each([
    ['/(app)/(tabs)/orders', '/orders'],
    ['/(app)/(tabs)', '/'],
    ['/(app)/(tabs)/index', '/'],
    ['/(app)/finance/transactions?from=push#top', '/finance/transactions?from=push#top'],
    ['/orders/', '/orders'],
  ])('%s → %s', (route, expected) => {
    expect(routerPath(route)).toBe(expected);
  });
});
