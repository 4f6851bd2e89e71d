/**
 * Money helpers shared by the selling screens. Amounts are decimal major units
 * (shillings); cents are whole numbers.
 */

/**
 * 100 times the amount rounded to a whole number of cents, halves to the even
 * neighbour. The product is first read back at 15 significant digits so that a decimal
 * half such as 0.145 (14.499999999999998 in binary) counts as a half.
 */
export function toCents(amount: number): number {
  if (!Number.isFinite(amount)) return 0;
  const scaled = Number((amount * 100).toPrecision(15));
  const floor = Math.floor(scaled);
  const fraction = scaled - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return floor % 2 === 0 ? floor : floor + 1;
}

export function fromCents(cents: number): number {
  return cents / 100;
}

/** True for a finite whole number. */
export function isCents(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value);
}

/** The sum of the finite numbers in the list; anything else is skipped. */
export function sumCents(values: readonly unknown[]): number {
  let total = 0;
  for (const value of values) {
    if (typeof value === 'number' && Number.isFinite(value)) total += value;
  }
  return total;
}

/** Rounds to 2 decimals the way an order's amounts are stored: value × 100, halves up. */
export function roundMoney(value: number): number {
  return Math.round(value * 100) / 100;
}
