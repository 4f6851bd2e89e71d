import { describe, expect, it } from 'vitest';
import { joinTime, splitTime } from './quietHoursTime';

describe('quiet hour times', () => {
  it.each([
    ['22:05', { hour: '22', minute: '05' }],
    ['', { hour: '', minute: '' }],
    ['7:5', { hour: '', minute: '' }],
    ['24:00', { hour: '', minute: '00' }],
  ])('splits %j', (time, parts) => {
    expect(splitTime(time)).toEqual(parts);
  });

  it.each<[string, { hour?: string; minute?: string }, string]>([
    ['', { hour: '22' }, '22:00'],
    ['', { minute: '30' }, '00:30'],
    ['22:05', { hour: '06' }, '06:05'],
    ['22:05', { minute: '45' }, '22:45'],
  ])('choosing %j on %j keeps two-digit hour and minute', (current, parts, expected) => {
    expect(joinTime(parts, current)).toBe(expected);
  });
});
