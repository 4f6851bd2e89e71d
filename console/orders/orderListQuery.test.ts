import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_CRITERIA,
  canUseCachedOrders,
  criteriaKey,
  emptyListText,
  orderListQuery,
  type OrderListCriteria,
} from './orderListQuery';

// 14:30 UTC on 4 March 2026; Nairobi (UTC+3) is the device's zone in these cases.
const NOW = Date.parse('2026-03-04T14:30:00.000Z');

function criteria(change: Partial<OrderListCriteria> = {}): OrderListCriteria {
  return { ...DEFAULT_CRITERIA, ...change };
}

describe('the query of a page', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each<[string, Partial<OrderListCriteria>, number, Record<string, string | number>]>([
    ['the defaults', {}, 1, { page: 1, limit: 20, filter: 'all' }],
    [
      'a later page with a filter',
      { filter: 'unpaid' },
      3,
      { page: 3, limit: 20, filter: 'unpaid' },
    ],
    [
      'a bucket and a search',
      { bucket: 'abandoned', search: 'amina' },
      1,
      { page: 1, limit: 20, filter: 'all', unpaid_bucket: 'abandoned', search: 'amina' },
    ],
    [
      'the last 7 days',
      { range: '7days' },
      1,
      { page: 1, limit: 20, filter: 'all', created_after: '2026-02-25T14:30:00.000Z' },
    ],
    [
      'the last 30 days',
      { range: '30days' },
      1,
      { page: 1, limit: 20, filter: 'all', created_after: '2026-02-02T14:30:00.000Z' },
    ],
  ])('asks for %s', (_case, change, page, query) => {
    expect(orderListQuery(criteria(change), page, NOW)).toEqual(query);
  });

  it('starts "today" at the local midnight, sent as UTC text', () => {
    vi.stubEnv('TZ', 'Africa/Nairobi');
    const query = orderListQuery(criteria({ range: 'today' }), 1, NOW);
    const midnight = new Date(NOW);
    midnight.setHours(0, 0, 0, 0);
    expect(query.created_after).toBe(midnight.toISOString());
    expect(Date.parse(String(query.created_after))).toBeLessThanOrEqual(NOW);
    expect(NOW - Date.parse(String(query.created_after))).toBeLessThan(86_400_000);
  });
});

describe('the cached table as a stand-in', () => {
  it.each<[Partial<OrderListCriteria>, boolean]>([
    [{}, true],
    [{ filter: 'unfulfilled' }, true],
    [{ filter: 'local_delivery' }, true],
    [{ search: 'amina' }, false],
    [{ range: 'today' }, false],
    [{ bucket: 'failed' }, false],
  ])('%j may use the cache: %s', (change, usable) => {
    expect(canUseCachedOrders(criteria(change))).toBe(usable);
  });
});

describe('the focus key', () => {
  it('joins filter, search, range and bucket so any change tells', () => {
    expect(
      criteriaKey(criteria({ filter: 'open', search: 'x', range: 'today', bucket: 'b' })),
    ).toBe('open:x:today:b');
    expect(criteriaKey(criteria())).not.toBe(criteriaKey(criteria({ bucket: 'failed' })));
  });
});

describe('the empty list', () => {
  it.each<[Partial<OrderListCriteria>, string, string]>([
    [{}, 'No orders yet', 'When customers purchase your products, orders will appear here.'],
    [{ search: 'amina "k"' }, 'No matching orders', 'No orders matching "amina "k""'],
    [{ filter: 'open' }, 'No matching orders', 'Try changing your filters or date range.'],
    [{ range: '7days' }, 'No matching orders', 'Try changing your filters or date range.'],
    [{ bucket: 'failed' }, 'No matching orders', 'Try changing your filters or date range.'],
  ])('with %j reads %s / %s', (change, title, text) => {
    expect(emptyListText(criteria(change))).toEqual({ title, text });
  });
});
