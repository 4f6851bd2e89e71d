/**
 * Line layout for fixed-width receipt paper. Lengths count UTF-16 code units, the way
 * typed text is counted everywhere else in the console.
 */

const RECEIPT_LOCALE = 'en-KE';

/** Characters per line: 32 on 58 mm paper, 48 on 80 mm paper. */
export function lineWidth(paperWidth: number): number {
  return paperWidth === 58 ? 32 : 48;
}

/** A full-width rule of hyphens. */
export function rule(width: number): string {
  return '-'.repeat(width);
}

/**
 * A line printed under the printer's centre alignment: the text as it stands, cut to the
 * line when it would overflow. No padding: the printer does the centring, and spaces in
 * front would be centred along with the text and push it right of the middle.
 */
export function centredLine(text: string, width: number): string {
  return text.length > width ? text.slice(0, width) : text;
}

/**
 * A label on the left and a value on the right of one line; a label too long for the
 * room beside the value is cut. A value that alone fills the line (a very large total
 * on 58 mm paper) is never cut: the label goes on a line of its own and the value
 * follows whole, for the printer to wrap if it must. A cut amount would be a wrong one.
 */
export function pair(left: string, right: string, width: number): string {
  if (right.length >= width) return left === '' ? right : `${left}\n${right}`;
  const room = width - right.length - 1;
  const label = left.length > room ? left.slice(0, room) : left;
  return label + ' '.repeat(Math.max(1, width - label.length - right.length)) + right;
}

/**
 * Greedy word wrap at runs of white space. A word longer than the line is cut to the
 * line's width and its rest dropped; a text of only white space gives no lines.
 */
export function wrap(text: string, width: number): string[] {
  const lines: string[] = [];
  let current: string | null = null;
  for (const word of text.split(/\s+/)) {
    if (word === '') continue;
    const piece = word.length > width ? word.slice(0, width) : word;
    if (current === null) {
      current = piece;
    } else if (current.length + 1 + piece.length <= width) {
      current += ` ${piece}`;
    } else {
      lines.push(current);
      current = piece;
    }
  }
  if (current !== null) lines.push(current);
  return lines;
}

const amountFormat = new Intl.NumberFormat(RECEIPT_LOCALE, {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/** "KES 1,234.50": the currency code and the amount with two decimals. */
export function money(amount: number | null | undefined, currency: string): string {
  const value = typeof amount === 'number' && Number.isFinite(amount) ? amount : 0;
  // `+ 0` turns -0 into 0, which would otherwise print as "-0.00".
  return `${currency} ${amountFormat.format(value + 0)}`;
}

/**
 * The order's time as the local short date and time ("04/03/2025, 14:05"). Text that is
 * not a date is printed as it stands rather than dropped.
 */
export function receiptDate(createdAt: string | null | undefined, now: () => Date): string {
  // Made per call: a formatter keeps the time zone it was created in.
  const dateTimeFormat = new Intl.DateTimeFormat(RECEIPT_LOCALE, {
    dateStyle: 'short',
    timeStyle: 'short',
  });
  if (createdAt === undefined || createdAt === null || createdAt === '') {
    return dateTimeFormat.format(now());
  }
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : dateTimeFormat.format(date);
}

/** The local date and time in the locale's default long-hand form ("04/03/2025, 14:05:00"). */
export function defaultDateTime(date: Date): string {
  return date.toLocaleString(RECEIPT_LOCALE);
}
