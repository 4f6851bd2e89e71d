/** Money as the till shows it. */

const WHOLE = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 });
const WITH_CENTS = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/**
 * "Ksh 1,250", "Ksh 99.50": "Ksh", a blank and the amount in the en-KE number format,
 * with two decimals only when there are cents. Takes whole cents; a value that is not a
 * finite number shows as 0 rather than "NaN" on a receipt or a button.
 */
export function fmtMoney(cents: number): string {
  const whole = Number.isFinite(cents) ? Math.round(cents) : 0;
  const absolute = Math.abs(whole);
  const amount = (absolute % 100 === 0 ? WHOLE : WITH_CENTS).format(absolute / 100);
  return `${whole < 0 ? '-' : ''}Ksh ${amount}`;
}
