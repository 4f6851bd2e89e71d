/**
 * The invoice editor's figures, worked out in whole cents as the backend does them, so
 * that the total the seller sees is the total the invoice carries.
 */
import { fromCents, toCents } from '../../core/money';
import { invoiceAmount } from './invoiceRecord';

/** What the totals read from one editor line: the texts as typed. */
export interface TotalsLine {
  readonly quantity: string;
  readonly unitPrice: string;
}

/** What the totals read from a selected unbilled order (decimal shillings). */
export interface TotalsOrder {
  readonly total?: number;
  readonly tax?: number;
}

export interface TotalsInput {
  readonly lines: readonly TotalsLine[];
  /** The selected unbilled orders only. */
  readonly orders: readonly TotalsOrder[];
  /** The typed discount and VAT percentage. */
  readonly discount: string;
  readonly vatRate: string;
  readonly taxExempt: boolean;
  /** The picked customer's store credit in shillings (0 without a customer). */
  readonly storeCredit: number;
  readonly applyCredit: boolean;
}

export interface InvoiceTotals {
  readonly itemsSubtotal: number;
  readonly ordersSubtotal: number;
  /** VAT already inside the selected orders' totals. */
  readonly ordersTax: number;
  /** The discount as billed: never more than the items it comes off. */
  readonly discount: number;
  /** The VAT percentage as billed (0 to 100; 0 for a tax-exempt customer). */
  readonly vatRate: number;
  readonly vatAmount: number;
  readonly creditAvailable: number;
  readonly creditApplied: number;
  readonly totalDue: number;
}

const DECIMAL = /^(\d+\.?\d*|\.\d+)$/;

/** Keeps what a quantity, rate, discount or percentage field accepts: digits and ".". */
export function decimalText(text: string): string {
  return text.replace(/[^\d.]/g, '');
}

/** A typed decimal as a number; empty or unreadable text ("1.2.3", ".") reads as 0. */
export function readDecimal(text: string): number {
  const trimmed = text.trim();
  if (!DECIMAL.test(trimmed)) return 0;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : 0;
}

/** A typed rate in whole cents: the backend bills whole cents, so the screen does too. */
export function rateCents(text: string): number {
  return toCents(readDecimal(text));
}

/** Quantity times rate, in cents, rounded once per line as the backend rounds it. */
export function lineAmountCents(line: TotalsLine): number {
  return toCents(readDecimal(line.quantity) * fromCents(rateCents(line.unitPrice)));
}

function orderCents(value: number | undefined): number {
  return value !== undefined && Number.isFinite(value) ? toCents(value) : 0;
}

export function invoiceTotals(input: TotalsInput): InvoiceTotals {
  const itemsSubtotal = input.lines.reduce((sum, line) => sum + lineAmountCents(line), 0);
  const ordersSubtotal = input.orders.reduce((sum, order) => sum + orderCents(order.total), 0);
  const ordersTax = input.orders.reduce((sum, order) => sum + orderCents(order.tax), 0);
  const discount = Math.min(toCents(readDecimal(input.discount)), itemsSubtotal);
  const vatRate = input.taxExempt ? 0 : Math.min(100, Math.max(0, readDecimal(input.vatRate)));
  // The orders' totals already hold their VAT: only the additional items are taxed here.
  const vatAmount = toCents((fromCents(itemsSubtotal - discount) * vatRate) / 100);
  const beforeCredit = ordersSubtotal + itemsSubtotal - discount + vatAmount;
  const credit = Math.max(0, toCents(input.storeCredit));
  const creditAvailable = Math.min(credit, Math.max(0, beforeCredit));
  const creditApplied = input.applyCredit && creditAvailable > 0 ? creditAvailable : 0;
  return {
    itemsSubtotal,
    ordersSubtotal,
    ordersTax,
    discount,
    vatRate,
    vatAmount,
    creditAvailable,
    creditApplied,
    totalDue: Math.max(0, beforeCredit - creditApplied),
  };
}

/** The date a term falls due: `days` calendar days after `issued`, at the same local time. */
export function dueDate(issued: Date, days: number): Date {
  return new Date(
    issued.getFullYear(),
    issued.getMonth(),
    issued.getDate() + days,
    issued.getHours(),
    issued.getMinutes(),
  );
}

/** A line amount in the en-KE number format ("1,250.5"), or "—" when it adds nothing. */
export function lineAmountText(cents: number): string {
  return cents === 0 ? '—' : invoiceAmount(fromCents(cents));
}
