import { describe, expect, it } from 'vitest';
import { MPESA_CODE_HINT, mpesaCodeState, typedMpesaCode } from './mpesaCode';

describe('the M-Pesa code recorded by hand', () => {
  it.each([
    ['sbk7xyz123', 'SBK7XYZ123'],
    ['SBK 7XY Z123', 'SBK7XYZ123'],
    ['SBK7XYZ1234567', 'SBK7XYZ123'],
  ])('types %j as %j', (typed, shown) => {
    expect(typedMpesaCode(typed)).toBe(shown);
  });

  it.each([
    ['empty: no code', '', { ok: true, code: null }],
    ['a whole code', 'sbk7xyz123', { ok: true, code: 'SBK7XYZ123' }],
    ['too short', 'SBK7XYZ12', { ok: false, hint: MPESA_CODE_HINT }],
    ['starting with a digit', '1BK7XYZ123', { ok: false, hint: MPESA_CODE_HINT }],
    ['with a sign in it', 'SBK7-YZ123', { ok: false, hint: MPESA_CODE_HINT }],
  ])('%s', (_case, typed, state) => {
    expect(mpesaCodeState(typed)).toEqual(state);
  });
});
