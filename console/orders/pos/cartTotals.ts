/**
 * The till's totals, in whole cents so that no binary-fraction noise reaches a total:
 * line totals, subtotal, the cart discount, the total, and the fee arithmetic the
 * tenders' prices are built on (`tenderPrices` holds the rules of when a fee applies).
 */
import { roundMoney, toCents } from '../../core/money';
import type { CartLine } from './cart';

export const MPESA_FEE_RATE = 0.015;

export type CartDiscount =
  /** `value` in shillings. */
  | { mode: 'amount'; value: number }
  /** `value` in percent, 0 to 100. */
  | { mode: 'percent'; value: number }
  /** `code` upper case; `amount` in shillings as the backend validated it. */
  | { mode: 'voucher'; code: string; amount: number };

export const NO_DISCOUNT: CartDiscount = { mode: 'amount', value: 0 };

/**
 * A line's price × quantity in cents, rounded the way the order row will store it, so
 * that the till shows the total the recorded sale carries.
 */
export function lineTotalCents(line: Pick<CartLine, 'price' | 'quantity'>): number {
  return toCents(roundMoney(line.price * line.quantity));
}

/** A percentage kept within 0 to 100; unreadable counts as 0. */
export function clampPercent(value: number): number {
  if (Number.isNaN(value)) return 0;
  return Math.min(100, Math.max(0, value));
}

/**
 * `value` rounded to a whole number, halves up. Products such as 0.29 × 50 come out of
 * binary arithmetic as 14.499999999999998; reading them back at 12 significant digits
 * first restores the decimal half the cashier expects to see rounded up.
 */
function roundHalfUp(value: number): number {
  return Math.round(Number(value.toPrecision(12)));
}

function shillingsToCents(amount: number): number {
  return Number.isFinite(amount) && amount > 0 ? toCents(amount) : 0;
}

/**
 * The discount in cents for a subtotal in cents: never below 0 and never above the
 * subtotal. A percent discount is worked out to the whole cent, half a cent rounding up.
 */
export function resolveDiscount(discount: CartDiscount | null, subtotalCents: number): number {
  if (discount === null || subtotalCents <= 0) return 0;
  let cents: number;
  switch (discount.mode) {
    case 'amount':
      cents = shillingsToCents(discount.value);
      break;
    case 'percent':
      cents = roundHalfUp((subtotalCents * clampPercent(discount.value)) / 100);
      break;
    case 'voucher':
      cents = shillingsToCents(discount.amount);
      break;
  }
  return Math.min(cents, subtotalCents);
}

export interface CartTotals {
  /** The sum of the quantities. */
  itemCount: number;
  subtotalCents: number;
  discountCents: number;
  /** Subtotal less discount, never below 0. */
  totalCents: number;
}

export function cartTotals(lines: readonly CartLine[], discount: CartDiscount | null): CartTotals {
  let itemCount = 0;
  let subtotalCents = 0;
  for (const line of lines) {
    itemCount += line.quantity;
    subtotalCents += lineTotalCents(line);
  }
  const discountCents = resolveDiscount(discount, subtotalCents);
  return {
    itemCount,
    subtotalCents,
    discountCents,
    totalCents: Math.max(0, subtotalCents - discountCents),
  };
}

/** amount × rate in whole shillings (halves up), as cents; 0 when no fee applies. */
function wholeShillingFee(amountCents: number, rate: number, passFees: boolean): number {
  if (!passFees || !(amountCents > 0) || !Number.isFinite(rate) || rate <= 0) return 0;
  return roundHalfUp((amountCents * rate) / 100) * 100;
}

/** The M-Pesa fee passed to the buyer on `amountCents`, in cents (whole shillings). */
export function mpesaFeeFor(amountCents: number, passFees: boolean): number {
  return wholeShillingFee(amountCents, MPESA_FEE_RATE, passFees);
}

/** The card fee passed to the buyer on `amountCents` at `rate`, in cents (whole shillings). */
export function cardFeeFor(amountCents: number, passFees: boolean, rate: number): number {
  return wholeShillingFee(amountCents, rate, passFees);
}
