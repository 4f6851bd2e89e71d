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

/**
 * Reads a typed amount: every character but digits, "." and "-" is dropped and the rest
 * read as a number, in cents. Empty or unreadable input gives 0.
 */
export function parseInput(text: string): number {
  const kept = text.replace(/[^\d.-]/g, '');
  if (kept === '') return 0;
  const amount = Number(kept);
  return Number.isFinite(amount) ? toCents(amount) : 0;
}

/** "-12.05" for -1205 cents: sign, whole units, a point and two digits of cents. */
export function centsToDecimal(cents: number): string {
  const whole = Number.isFinite(cents) ? Math.round(cents) : 0;
  const sign = whole < 0 ? '-' : '';
  const absolute = Math.abs(whole);
  return `${sign}${Math.floor(absolute / 100)}.${String(absolute % 100).padStart(2, '0')}`;
}

export interface FormatKESOptions {
  /** ISO 4217 code; "KES" by default. */
  currency?: string;
  /** Prefixes "+" to a positive amount. */
  showPositiveSign?: boolean;
  /** 2 when the amount has cents, else 0. */
  minimumFractionDigits?: number;
  maximumFractionDigits?: number;
}

const WELL_FORMED_CURRENCY = /^[A-Za-z]{3}$/;

/**
 * Cents as currency text in the "en-KE" locale: "Ksh 1,250", "Ksh 99.50". A value that
 * is not a finite number formats as 0. A currency text that is no ISO code (a row typed
 * by hand elsewhere) is shown as given before the number rather than breaking the screen.
 */
export function formatKES(cents: number, options: FormatKESOptions = {}): string {
  const value = Number.isFinite(cents) ? cents : 0;
  const currency = options.currency ?? 'KES';
  const maximum = clampDigits(options.maximumFractionDigits, 2);
  const minimum = Math.min(
    clampDigits(options.minimumFractionDigits, Number.isInteger(value / 100) ? 0 : 2),
    maximum,
  );
  const amount = value / 100;
  const digits = { minimumFractionDigits: minimum, maximumFractionDigits: maximum };
  const text = WELL_FORMED_CURRENCY.test(currency)
    ? new Intl.NumberFormat('en-KE', { style: 'currency', currency, ...digits }).format(amount)
    : `${currency} ${new Intl.NumberFormat('en-KE', digits).format(amount)}`.trim();
  return options.showPositiveSign === true && value > 0 ? `+${text}` : text;
}

function clampDigits(digits: number | undefined, fallback: number): number {
  if (digits === undefined || !Number.isFinite(digits)) return fallback;
  return Math.min(20, Math.max(0, Math.trunc(digits)));
}

/** An amount in major units as currency text: whole amounts without decimals, others with two. */
export function formatPrice(amount: number, currency = 'KES'): string {
  return formatKES(toCents(amount), { currency });
}

/** Rounds to 2 decimals the way an order's amounts are stored: value × 100, halves up. */
export function roundMoney(value: number): number {
  return Math.round(value * 100) / 100;
}
