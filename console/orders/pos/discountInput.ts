/** The cart's discount field: typed text to a discount in the chosen mode. */
import { clampPercent, type CartDiscount } from './cartTotals';

export type DiscountMode = 'amount' | 'percent';

/** Keeps only digits and the point, as the field allows. */
export function discountText(typed: string): string {
  return typed.replace(/[^0-9.]/g, '');
}

/** The number read from the field: not below 0, and at most 100 for a percentage. */
export function discountFromText(text: string, mode: DiscountMode): CartDiscount {
  const read = Number.parseFloat(text);
  const value = Number.isFinite(read) ? Math.max(0, read) : 0;
  return mode === 'percent' ? { mode, value: clampPercent(value) } : { mode, value };
}
