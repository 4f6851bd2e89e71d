import { describe, expect, it } from 'vitest';
import { relativeTime } from './relativeTime';

const NOW = Date.parse('2025-03-12T12:00:00.000Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

describe('relativeTime', () => {
  it.each([
    ['now', 0, 'just now'],
    ['44 s', 44 * SECOND, 'just now'],
    ['45 s (never "0m ago")', 45 * SECOND, '1m ago'],
    ['50 min', 50 * MINUTE, '50m ago'],
    ['59 min 59 s', HOUR - SECOND, '59m ago'],
    ['60 min', HOUR, '1h ago'],
    ['23 h 59 min', DAY - MINUTE, '23h ago'],
    ['24 h', DAY, '1d ago'],
    ['6 d 23 h', 7 * DAY - HOUR, '6d ago'],
    ['a clock a little ahead of the backend', -5 * SECOND, 'just now'],
  ])('%s ago reads %s', (_case, elapsed, expected) => {
    expect(relativeTime(ago(elapsed), NOW)).toBe(expected);
  });

  it('shows the date, short month and day, from a week on', () => {
    expect(relativeTime('2025-03-04T12:00:00.000Z', NOW, 'en-US')).toBe('Mar 4');
    expect(relativeTime(ago(7 * DAY), NOW, 'en-US')).toBe('Mar 5');
  });

  it.each([null, '', 'yesterday'])('reads %j as nothing', (createdAt) => {
    expect(relativeTime(createdAt, NOW)).toBe('');
  });
});
