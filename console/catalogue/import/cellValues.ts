/** How the import reads numbers and flags from cells, the same in checks and in bodies. */

// Plain decimal notation only: "1,500" or "KES 1500" are refused rather than guessed at,
// since a misread price reaches every sale.
const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

/** The number a cell holds, or null when it holds none. */
export function readNumber(cell: string): number | null {
  const text = cell.trim();
  if (!DECIMAL.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

/** The whole number a cell holds, or null. */
export function readWhole(cell: string): number | null {
  const value = readNumber(cell);
  return value !== null && Number.isSafeInteger(value) ? value : null;
}

const FLAG_WORDS = new Set(['true', 'false', 'yes', 'no', '0', '1']);
const TRUE_WORDS = new Set(['true', 'yes', '1']);

export function isFlag(cell: string): boolean {
  return FLAG_WORDS.has(cell.trim().toLowerCase());
}

export function readFlag(cell: string): boolean {
  return TRUE_WORDS.has(cell.trim().toLowerCase());
}
