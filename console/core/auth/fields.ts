/**
 * The field rules shared by the sign-in, registration, password and invitation screens.
 * Each check returns the message to show under the field, or null when the value passes.
 */

export const EMAIL_ERROR = 'Enter a valid email address';
export const PASSWORD_LENGTH_ERROR = 'Password must be at least 8 characters';
export const PASSWORDS_DIFFER_ERROR = 'Passwords do not match';
export const MIN_PASSWORD_LENGTH = 8;

/** Something before and after one @, a dot in the domain, no blanks. */
const EMAIL_PATTERN = /^[^\s@]+@[^\s@.]+(\.[^\s@.]+)+$/;

export function emailError(email: string): string | null {
  return EMAIL_PATTERN.test(email.trim()) ? null : EMAIL_ERROR;
}

/** The first rule of a strong password that the text breaks, in the order they are checked. */
export type PasswordRule = 'length' | 'uppercase' | 'lowercase' | 'digit' | 'special';

export function brokenPasswordRule(password: string): PasswordRule | null {
  if (password.length < MIN_PASSWORD_LENGTH) return 'length';
  if (!/[A-Z]/.test(password)) return 'uppercase';
  if (!/[a-z]/.test(password)) return 'lowercase';
  if (!/[0-9]/.test(password)) return 'digit';
  if (!/[^A-Za-z0-9]/.test(password)) return 'special';
  return null;
}

/** At least `min` characters once the blanks around the text are dropped. */
export function hasMinLength(text: string, min: number): boolean {
  return text.trim().length >= min;
}

/**
 * A Safaricom mobile number: blanks anywhere are ignored, then an optional +254, 254 or 0,
 * then 7 and eight more digits.
 */
export function isSafaricomNumber(text: string): boolean {
  return /^(\+254|254|0)?7\d{8}$/.test(text.replace(/\s/g, ''));
}
