/**
 * The confirmation code of an M-Pesa payment recorded by hand, as the cashier copies it
 * from the customer's SMS: ten letters and digits, starting with a letter (for example
 * "SBK7XYZ123"). It is optional; one that is given must have that shape, so a mistyped
 * code is caught at the till and not found missing when the payment is reconciled.
 */

export const MPESA_CODE_LENGTH = 10;
export const MPESA_CODE_HINT = 'An M-Pesa code has 10 letters and digits, e.g. SBK7XYZ123';

const MPESA_CODE = /^[A-Z][A-Z0-9]{9}$/;

/** What is typed, upper-cased, without spaces, at most ten characters. */
export function typedMpesaCode(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase().slice(0, MPESA_CODE_LENGTH);
}

export type MpesaCodeState = { ok: true; code: string | null } | { ok: false; hint: string };

/** An empty field is fine (no code); anything else must be a whole code. */
export function mpesaCodeState(typed: string): MpesaCodeState {
  const code = typedMpesaCode(typed);
  if (code === '') return { ok: true, code: null };
  return MPESA_CODE.test(code) ? { ok: true, code } : { ok: false, hint: MPESA_CODE_HINT };
}
