/**
 * The rows a till receipt prints under its total: the cash handed over and the change of
 * a cash sale, and who served the customer. The thermal encoder and the HTML receipt both
 * print these rows, each formatting money its own way.
 */

export const CASH_TENDERED_LABEL = 'Cash';
export const CHANGE_DUE_LABEL = 'Change';
export const CASHIER_LABEL = 'Served by';

export type SettlementRow =
  { kind: 'money'; label: string; amount: number } | { kind: 'text'; label: string; text: string };

/** What an order carries about how it was settled at the till; absent on server orders. */
export interface SettlementFields {
  cash_tendered?: unknown;
  change_due?: unknown;
  cashier_name?: unknown;
}

/** A cash amount worth printing: a finite number, not below zero. */
export function cashAmount(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : null;
}

function shownText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
}

/**
 * The rows in print order, each only when its value is there. Stored orders may hold
 * anything, so an amount that is not a sensible sum of cash prints nothing rather than
 * a wrong figure.
 */
export function settlementRows(order: SettlementFields): SettlementRow[] {
  const rows: SettlementRow[] = [];
  const tendered = cashAmount(order.cash_tendered);
  if (tendered !== null) rows.push({ kind: 'money', label: CASH_TENDERED_LABEL, amount: tendered });
  const change = cashAmount(order.change_due);
  if (change !== null) rows.push({ kind: 'money', label: CHANGE_DUE_LABEL, amount: change });
  const cashier = shownText(order.cashier_name);
  if (cashier !== null) rows.push({ kind: 'text', label: CASHIER_LABEL, text: cashier });
  return rows;
}
