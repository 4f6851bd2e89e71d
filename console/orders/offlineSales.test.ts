import { describe, expect, it } from 'vitest';
import type { OutboxEntry } from '../core/outbox/outbox';
import type { SyncTableName } from '../core/tables/syncTables';
import { ageText, offlineSalesBanner } from './offlineSales';

const NOW = Date.parse('2026-03-04T12:00:00.000Z');
const MINUTE = 60_000;

function entry(table: SyncTableName, enqueuedAt: number): OutboxEntry {
  return {
    id: `${table}-${enqueuedAt}`,
    table,
    op: 'upsert',
    row: { _id: 'a'.repeat(24) },
    client_time: new Date(enqueuedAt).toISOString(),
    tries: 0,
    enqueued_at: enqueuedAt,
  };
}

describe('ageText', () => {
  it.each([
    [0, 'just now'],
    [29_999, 'just now'],
    [30_000, '1m ago'],
    [59 * MINUTE, '59m ago'],
    [59.5 * MINUTE, '1h ago'],
    [89 * MINUTE, '1h ago'],
    [90 * MINUTE, '2h ago'],
    [-5 * MINUTE, 'just now'],
  ])('%i ms old reads %s', (age, text) => {
    expect(ageText(NOW - age, NOW)).toBe(text);
  });
});

describe('offlineSalesBanner', () => {
  it('is hidden while no sale waits, even with other changes queued', () => {
    expect(offlineSalesBanner([], NOW)).toBeNull();
    expect(offlineSalesBanner([entry('customers', NOW)], NOW)).toBeNull();
  });

  it.each([
    [[entry('orders', NOW - 90 * MINUTE)], '1 sale recorded offline', 'Oldest 2h ago'],
    [
      [
        entry('orders', NOW - 5 * MINUTE),
        entry('customers', NOW - 500 * MINUTE),
        entry('orders', NOW - 12 * MINUTE),
      ],
      '2 sales recorded offline',
      'Oldest 12m ago',
    ],
  ])('counts the waiting sales and dates the oldest', (entries, title, oldest) => {
    expect(offlineSalesBanner(entries, NOW)).toEqual({
      title,
      subtitle: `${oldest} · syncs automatically, KRA receipts follow`,
    });
  });
});
