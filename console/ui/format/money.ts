/**
 * Kenyan shilling amounts. Everything is computed in whole cents from the decimal text,
 * never by multiplying binary floats, so no 0.1 + 0.2 noise ever reaches the screen.
 */

/** How a caller keeps an amount: whole cents (12345) or shillings with decimals (123.45). */
export type MoneyUnit = 'cents' | 'decimal';

/** The prefix shown before an amount. */
export type CurrencyPrefix = 'KES' | 'Ksh';

/** The largest amount accepted: Ksh 99,999,999,999.99, well inside exact integer range. */
export const MAX_CENTS = 9_999_999_999_999;

export type MoneyParseError = 'empty' | 'invalid' | 'too-precise' | 'too-large' | 'negative';

export type MoneyParseResult = { ok: true; cents: number } | { ok: false; error: MoneyParseError };

const AMOUNT_PATTERN = /^(-)?(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d*))?$/;
const PREFIX_PATTERN = /^(?:kshs\.?|ksh\.?|kes)\s*/i;

/**
 * Reads an amount typed or pasted by a person: optional "KES"/"Ksh" prefix, optional
 * thousands commas in groups of three (so a European "1,50" is refused rather than read
 * as 150), at most two decimals.
 */
export function parseMoney(
  text: string,
  options: { allowNegative?: boolean } = {},
): MoneyParseResult {
  let body = text.trim();
  let negative = false;
  if (body.startsWith('-')) {
    negative = true;
    body = body.slice(1).trim();
  }
  body = body.replace(PREFIX_PATTERN, '');
  if (negative) body = `-${body}`;
  if (body === '' || body === '-') return { ok: false, error: 'empty' };

  const match = AMOUNT_PATTERN.exec(body);
  if (match === null) return { ok: false, error: 'invalid' };
  const [, sign, wholeText = '', fractionText = ''] = match;
  if (wholeText === '' && fractionText === '') return { ok: false, error: 'invalid' };
  if (fractionText.length > 2) return { ok: false, error: 'too-precise' };

  const whole = wholeText.replace(/,/g, '').replace(/^0+(?=\d)/, '');
  if (whole.length > 11) return { ok: false, error: 'too-large' };
  const cents = Number(whole === '' ? '0' : whole) * 100 + Number(fractionText.padEnd(2, '0'));
  if (cents > MAX_CENTS) return { ok: false, error: 'too-large' };
  if (sign === '-' && cents !== 0) {
    if (options.allowNegative !== true) return { ok: false, error: 'negative' };
    return { ok: true, cents: -cents };
  }
  return { ok: true, cents };
}

/**
 * Whole cents of a value held in `unit`. Decimal values are read through their shortest
 * decimal text (what the caller meant), and half a cent rounds away from zero.
 */
export function toCents(value: number, unit: MoneyUnit): number {
  if (!Number.isFinite(value)) throw new RangeError(`Not an amount: ${String(value)}`);
  if (unit === 'cents') return Math.round(value);
  const text = String(Math.abs(value));
  const sign = value < 0 ? -1 : 1;
  if (text.includes('e')) return sign * Math.round(Math.abs(value) * 100);
  const [whole = '0', fraction = ''] = text.split('.');
  const padded = fraction.padEnd(3, '0');
  const roundUp = Number(padded[2]) >= 5 ? 1 : 0;
  return sign * (Number(whole) * 100 + Number(padded.slice(0, 2)) + roundUp) || 0;
}

/** The value of `cents` in the caller's unit. Division by 100 gives the nearest double, which prints exactly. */
export function fromCents(cents: number, unit: MoneyUnit): number {
  return unit === 'cents' ? cents : cents / 100;
}

const GROUPED = /\B(?=(\d{3})+(?!\d))/g;

/** "1,234.50" (no prefix); negative amounts lead with a minus sign. */
export function formatAmount(cents: number): string {
  const sign = cents < 0 ? '-' : '';
  const absolute = Math.abs(Math.round(cents));
  const whole = Math.floor(absolute / 100)
    .toString()
    .replace(GROUPED, ',');
  const fraction = (absolute % 100).toString().padStart(2, '0');
  return `${sign}${whole}.${fraction}`;
}

/** "KES 1,234.50", "-Ksh 20.00": the prefix stays next to the digits. */
export function formatMoney(cents: number, prefix: CurrencyPrefix = 'KES'): string {
  const amount = formatAmount(cents);
  return amount.startsWith('-') ? `-${prefix} ${amount.slice(1)}` : `${prefix} ${amount}`;
}

/** The amount as plain text for editing: "1234.50", "1234" for whole shillings. */
export function formatAmountForEditing(cents: number): string {
  const sign = cents < 0 ? '-' : '';
  const absolute = Math.abs(Math.round(cents));
  const whole = Math.floor(absolute / 100).toString();
  const fraction = absolute % 100;
  return fraction === 0
    ? `${sign}${whole}`
    : `${sign}${whole}.${fraction.toString().padStart(2, '0')}`;
}

/**
 * Filters keystrokes while an amount is typed: digits, commas and one point, at most
 * two decimals, a leading minus only when negatives are allowed.
 */
export function sanitizeMoneyInput(text: string, allowNegative = false): string {
  const negative = allowNegative && text.trimStart().startsWith('-');
  const kept = text.replace(/[^\d.,]/g, '');
  const point = kept.indexOf('.');
  const body =
    point === -1
      ? kept
      : `${kept.slice(0, point)}.${kept
          .slice(point + 1)
          .replace(/[.,]/g, '')
          .slice(0, 2)}`;
  return negative ? `-${body}` : body;
}
