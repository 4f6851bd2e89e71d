/** Reading and writing the plain numbers of a NumberField, without float noise. */

export type NumberParse =
  | { ok: true; value: number | null }
  | { ok: false; error: 'invalid' | 'too-precise' | 'below-min' | 'above-max' };

export interface NumberRules {
  min?: number | undefined;
  max?: number | undefined;
  /** Digits allowed after the point; 0 means whole numbers only. */
  decimals: number;
}

/** Reads "12", "-3.5", " 1,000 "; empty text is null. */
export function parseNumberText(text: string, rules: NumberRules): NumberParse {
  const compact = text.trim().replace(/,/g, '');
  if (compact === '') return { ok: true, value: null };
  const match = /^(-?)(\d*)(?:\.(\d*))?$/.exec(compact);
  if (match === null || (match[2] === '' && (match[3] ?? '') === '')) {
    return { ok: false, error: 'invalid' };
  }
  if ((match[3] ?? '').length > rules.decimals) return { ok: false, error: 'too-precise' };
  const value = Number(compact) || 0;
  if (rules.min !== undefined && value < rules.min) return { ok: false, error: 'below-min' };
  if (rules.max !== undefined && value > rules.max) return { ok: false, error: 'above-max' };
  return { ok: true, value };
}

/** Rounds to the allowed decimals through decimal text, so 0.1 + 0.2 steps to 0.3. */
export function roundTo(value: number, decimals: number): number {
  return Number(value.toFixed(decimals)) || 0;
}

/** One step up or down from `value`, kept inside the limits. */
export function stepNumber(
  value: number | null,
  direction: 1 | -1,
  step: number,
  rules: NumberRules,
): number {
  const start = value ?? rules.min ?? 0;
  let next = roundTo(value === null ? start : start + direction * step, rules.decimals);
  if (rules.min !== undefined) next = Math.max(rules.min, next);
  if (rules.max !== undefined) next = Math.min(rules.max, next);
  return next;
}

/**
 * Filters keystrokes: digits, one point, a leading minus when negatives are allowed.
 * Extra decimals are cut, except in whole-number fields, where the point stays so
 * "1.5" is reported instead of silently becoming 15.
 */
export function sanitizeNumberInput(text: string, rules: NumberRules): string {
  const negative = (rules.min === undefined || rules.min < 0) && text.trimStart().startsWith('-');
  const kept = text.replace(/[^\d.]/g, '');
  const point = kept.indexOf('.');
  const fraction = kept.slice(point + 1).replace(/\./g, '');
  const body =
    point === -1
      ? kept
      : `${kept.slice(0, point)}.${rules.decimals > 0 ? fraction.slice(0, rules.decimals) : fraction}`;
  return negative ? `-${body}` : body;
}

export function formatNumberText(value: number, decimals: number): string {
  return String(roundTo(value, decimals));
}
