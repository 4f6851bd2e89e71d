/**
 * The create-order screen's totals, in whole cents. Every typed amount is clamped here,
 * and the order body is built from these figures, so what the seller sees is what is sent:
 * a negative shipping or a 150 % discount would pass the screen and be refused by the
 * backend later, after an offline sale's receipt had already printed.
 */
import { toCents } from '../../core/money';

export type DiscountMode = 'amount' | 'percent';

/** What the totals need of a line. */
export interface TotalsLine {
  /** Unit price in shillings. */
  price: number;
  quantity: number;
  discType: DiscountMode;
  discText: string;
  /** A closed editor carries no discount. */
  discOpen: boolean;
}

export interface TypedDiscount {
  mode: DiscountMode;
  text: string;
}

export type ShippingChoice = { kind: 'free' } | { kind: 'custom'; text: string };

export interface TotalsInput {
  lines: readonly TotalsLine[];
  /** Null while the order discount editor is closed. */
  orderDiscount: TypedDiscount | null;
  shipping: ShippingChoice;
}

export interface CreateOrderTotals {
  subtotalCents: number;
  itemCount: number;
  /** Each line's discount, in the order of the lines. */
  lineDiscountCents: readonly number[];
  itemDiscountsCents: number;
  /** Lines with a discount above 0. */
  discountedLines: number;
  orderDiscountCents: number;
  /** The order discount as typed, clamped (0 to 100 for a percentage, at least 0 else). */
  orderDiscountValue: number;
  totalDiscountCents: number;
  shippingCents: number;
  totalCents: number;
}

/** A typed number; empty or unreadable text is 0. Thousands separators are allowed. */
export function readTypedNumber(text: string): number {
  const kept = text.replace(/[,\s]/g, '');
  if (kept === '') return 0;
  const value = Number(kept);
  return Number.isFinite(value) ? value : 0;
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

/** A typed discount number made safe: a percentage within 0..100, an amount at least 0. */
export function clampDiscountValue(mode: DiscountMode, text: string): number {
  const value = readTypedNumber(text);
  return mode === 'percent' ? clamp(value, 0, 100) : Math.max(0, value);
}

/** `percent` of `cents`, to the nearest cent. */
function percentOf(cents: number, percent: number): number {
  return Math.round((cents * percent) / 100);
}

export function lineTotalCents(line: Pick<TotalsLine, 'price' | 'quantity'>): number {
  return toCents(line.price) * line.quantity;
}

/** A line's discount: a share or an amount of the line total, never above it. */
export function lineDiscountCents(line: TotalsLine): number {
  if (!line.discOpen) return 0;
  const total = lineTotalCents(line);
  const value = clampDiscountValue(line.discType, line.discText);
  const cents = line.discType === 'percent' ? percentOf(total, value) : toCents(value);
  return clamp(cents, 0, total);
}

export function shippingCents(shipping: ShippingChoice): number {
  return shipping.kind === 'free' ? 0 : toCents(Math.max(0, readTypedNumber(shipping.text)));
}

/**
 * The totals: the order discount applies to the subtotal less the line discounts, the
 * whole discount is capped at the subtotal, and the total never goes below 0.
 */
export function createOrderTotals({
  lines,
  orderDiscount,
  shipping,
}: TotalsInput): CreateOrderTotals {
  const subtotalCents = lines.reduce((sum, line) => sum + lineTotalCents(line), 0);
  const itemCount = lines.reduce((sum, line) => sum + line.quantity, 0);
  const perLine = lines.map(lineDiscountCents);
  const itemDiscountsCents = perLine.reduce((sum, cents) => sum + cents, 0);
  const orderDiscountValue =
    orderDiscount === null ? 0 : clampDiscountValue(orderDiscount.mode, orderDiscount.text);
  const orderDiscountCents =
    orderDiscount === null
      ? 0
      : orderDiscount.mode === 'percent'
        ? percentOf(subtotalCents - itemDiscountsCents, orderDiscountValue)
        : toCents(orderDiscountValue);
  const totalDiscountCents = Math.min(subtotalCents, itemDiscountsCents + orderDiscountCents);
  const shippingTotal = shippingCents(shipping);
  return {
    subtotalCents,
    itemCount,
    lineDiscountCents: perLine,
    itemDiscountsCents,
    discountedLines: perLine.filter((cents) => cents > 0).length,
    orderDiscountCents,
    orderDiscountValue,
    totalDiscountCents,
    shippingCents: shippingTotal,
    totalCents: Math.max(0, subtotalCents - totalDiscountCents + shippingTotal),
  };
}
