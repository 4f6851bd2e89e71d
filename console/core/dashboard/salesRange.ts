/** The sales card: the amount of the chosen range and the bars of its sparkline. */

export type SalesRange = 'today' | 'week' | 'month';

/** Each range's chip, and the line under the amount that says what it covers. */
export const SALES_RANGES: readonly { value: SalesRange; label: string; caption: string }[] = [
  { value: 'today', label: 'Today', caption: 'Sales today' },
  { value: 'week', label: '7 days', caption: 'Sales in the last 7 days' },
  { value: 'month', label: '30 days', caption: 'Sales in the last 30 days' },
];

export const MIN_BAR_HEIGHT = 2;
const WEEK_DAYS = 7;

function sum(values: readonly number[]): number {
  return values.reduce((total, value) => total + value, 0);
}

/** Today: the last day's sales; 7 days: the last seven; 30 days: every day there is. */
export function salesAmount(dailySales: readonly number[], range: SalesRange): number {
  switch (range) {
    case 'today':
      return dailySales.at(-1) ?? 0;
    case 'week':
      return sum(dailySales.slice(-WEEK_DAYS));
    case 'month':
      return sum(dailySales);
  }
}

export interface SparkBar {
  value: number;
  height: number;
  /** Drawn grey: nothing was sold that day. */
  empty: boolean;
}

/**
 * The bars for the range: the last seven days (all days for 30 days), each as tall as its
 * share of the largest value, never under the minimum so every day stays visible.
 */
export function sparkBars(
  dailySales: readonly number[],
  range: SalesRange,
  fullHeight: number,
): SparkBar[] {
  const values = range === 'month' ? dailySales : dailySales.slice(-WEEK_DAYS);
  const largest = Math.max(0, ...values);
  return values.map((value) => ({
    value,
    height: largest > 0 ? Math.max(MIN_BAR_HEIGHT, (value / largest) * fullHeight) : MIN_BAR_HEIGHT,
    empty: value === 0,
  }));
}
