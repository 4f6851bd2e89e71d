import { describe, expect, it } from 'vitest';
import { parseNumberText, sanitizeNumberInput, stepNumber, type NumberRules } from './numberText';

const whole: NumberRules = { decimals: 0, min: 0, max: 99 };
const tenths: NumberRules = { decimals: 1 };

describe('parseNumberText', () => {
  it.each([
    ['', whole, { ok: true, value: null }],
    ['7', whole, { ok: true, value: 7 }],
    ['0', whole, { ok: true, value: 0 }],
    ['99', whole, { ok: true, value: 99 }],
    ['100', whole, { ok: false, error: 'above-max' }],
    ['-1', whole, { ok: false, error: 'below-min' }],
    ['1.5', whole, { ok: false, error: 'too-precise' }],
    ['2.5', tenths, { ok: true, value: 2.5 }],
    ['-0.5', tenths, { ok: true, value: -0.5 }],
    ['1,000', tenths, { ok: true, value: 1000 }],
    ['.', tenths, { ok: false, error: 'invalid' }],
    ['1-2', tenths, { ok: false, error: 'invalid' }],
  ])('%j with %o', (text, rules, expected) => {
    expect(parseNumberText(text, rules)).toEqual(expected);
  });
});

describe('stepNumber', () => {
  it.each([
    [null, 1, 1, whole, 0], // an empty field starts from the minimum
    [98, 1, 1, whole, 99],
    [99, 1, 1, whole, 99], // stops at the maximum
    [0, -1, 1, whole, 0], // stops at the minimum
    [0.2, 1, 0.1, tenths, 0.3], // no 0.30000000000000004
    [0.7, -1, 0.1, tenths, 0.6],
  ] as const)('%s stepped %i by %d gives %d', (value, direction, step, rules, expected) => {
    expect(stepNumber(value, direction, step, rules)).toBe(expected);
  });
});

describe('sanitizeNumberInput', () => {
  it.each([
    ['1a2', whole, '12'],
    ['1.5', whole, '1.5'], // left for parseNumberText to refuse, never read as 15
    ['-3', whole, '3'],
    ['-3', tenths, '-3'],
    ['2.345', tenths, '2.3'],
  ])('%j becomes %j', (text, rules, expected) => {
    expect(sanitizeNumberInput(text, rules)).toBe(expected);
  });
});
