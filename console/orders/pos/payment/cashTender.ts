/**
 * The cash tender's arithmetic and keypad: the amount handed over as typed text, the
 * change or shortfall against the net, and the quick amounts a cashier taps instead of
 * typing. Amounts are whole cents so a total like 99.50 compares exactly.
 */

/** The typed amount never grows past this many characters. */
export const CASH_TEXT_MAX = 7;

/** Keypad keys besides delete, row by row. */
export const CASH_KEYS: readonly (readonly string[])[] = [
  ['1', '2', '3'],
  ['4', '5', '6'],
  ['7', '8', '9'],
  ['00', '0'],
];

/**
 * The text after a key press. Text with a decimal point came from "Exact", so a key
 * starts the amount afresh; leading zeros before a digit go; a result longer than
 * `CASH_TEXT_MAX` is refused and the text stays as it was.
 */
export function appendCashKey(text: string, key: string): string {
  const joined = text.includes('.') ? key : text + key;
  const next = joined.replace(/^0+(?=\d)/, '');
  return next.length > CASH_TEXT_MAX ? text : next;
}

export function deleteCashKey(text: string): string {
  return text.slice(0, -1);
}

/** The typed amount in cents, or null when nothing readable is typed. */
export function typedCashCents(text: string): number | null {
  if (text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0 ? Math.round(value * 100) : null;
}

/**
 * What "Exact" types: the net in shillings with two decimals. The decimal point marks the
 * text as not typed by hand, so the next key starts a fresh amount.
 */
export function exactCashText(netCents: number): string {
  return (netCents / 100).toFixed(2);
}

export type CashBalance = { kind: 'short'; cents: number } | { kind: 'change'; cents: number };

/** Short by the missing amount, or the change to hand back (never below 0). */
export function cashBalance(typedCents: number, netCents: number): CashBalance {
  if (typedCents < netCents) return { kind: 'short', cents: netCents - typedCents };
  return { kind: 'change', cents: Math.max(0, typedCents - netCents) };
}

const STEPS_CENTS = [5_000, 10_000, 50_000, 100_000];
const QUICK_AMOUNT_COUNT = 3;

/**
 * Notes a customer is likely to hand over for `netCents`: the net rounded up to 50,
 * 100, 500 and 1,000, then the next thousand above it plus 1,000; only amounts above
 * the net, each once, the first three. Net 730 gives 750, 800 and 1,000.
 */
export function quickCashAmounts(netCents: number): number[] {
  if (!(netCents > 0)) return [];
  const amounts: number[] = [];
  const offer = (cents: number) => {
    if (cents > netCents && !amounts.includes(cents)) amounts.push(cents);
  };
  for (const step of STEPS_CENTS) offer(Math.ceil(netCents / step) * step);
  offer((Math.floor(netCents / 100_000) + 1) * 100_000 + 100_000);
  return amounts.slice(0, QUICK_AMOUNT_COUNT);
}

const EN_KE = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 2 });

/** A quick amount's label: the shillings in the en-KE number format ("1,000"). */
export function quickAmountLabel(cents: number): string {
  return EN_KE.format(cents / 100);
}
