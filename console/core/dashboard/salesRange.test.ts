import { describe, expect, it } from 'vitest';
import { MIN_BAR_HEIGHT, salesAmount, sparkBars, type SalesRange } from './salesRange';

// Day n sold n shillings: sums name their days.
const thirtyDays = Array.from({ length: 30 }, (_, day) => day + 1);

describe('sales amount', () => {
  it.each<[SalesRange, readonly number[], number]>([
    ['today', thirtyDays, 30],
    ['week', thirtyDays, 24 + 25 + 26 + 27 + 28 + 29 + 30],
    ['month', thirtyDays, 465],
    ['today', [], 0],
    ['week', [], 0],
    ['week', [100, 250.5], 350.5],
  ])('%s of %j is %d', (range, daily, amount) => {
    expect(salesAmount(daily, range)).toBe(amount);
  });
});

describe('sparkline bars', () => {
  it.each<[SalesRange, number]>([
    ['today', 7],
    ['week', 7],
    ['month', 30],
  ])('%s shows %i bars', (range, count) => {
    expect(sparkBars(thirtyDays, range, 48)).toHaveLength(count);
  });

  it('scales to the largest value, keeps the minimum height, and greys empty days', () => {
    expect(sparkBars([0, 50, 200, 1], 'week', 40)).toEqual([
      { value: 0, height: MIN_BAR_HEIGHT, empty: true },
      { value: 50, height: 10, empty: false },
      { value: 200, height: 40, empty: false },
      { value: 1, height: MIN_BAR_HEIGHT, empty: false },
    ]);
  });

  it('draws every bar at the minimum when nothing was sold (or only refunds)', () => {
    expect(sparkBars([0, 0, -30], 'week', 40).map((bar) => bar.height)).toEqual([2, 2, 2]);
  });
});
