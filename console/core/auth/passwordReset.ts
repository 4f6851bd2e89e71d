/** Forgotten password and password reset: the fields' rules and the reset request. */
import { MIN_PASSWORD_LENGTH, PASSWORDS_DIFFER_ERROR, PASSWORD_LENGTH_ERROR } from './fields';

export const SEND_RESET_CODE_FAILED = 'Failed to send reset code. Please try again.';
export const RESET_FAILED = 'Failed to reset password. Please try again.';

export interface ResetForm {
  code: string;
  new_password: string;
  confirm_password: string;
}

export type ResetErrors = Partial<Record<keyof ResetForm, string>>;

/**
 * The messages under the reset fields. A new password needs only its length here, not
 * the character classes asked for at registration.
 */
export function resetErrors(form: ResetForm): ResetErrors {
  const errors: ResetErrors = {};
  if (form.code.trim().length < 4) errors.code = 'Enter the reset code';
  if (form.new_password.length < MIN_PASSWORD_LENGTH) errors.new_password = PASSWORD_LENGTH_ERROR;
  if (form.confirm_password !== form.new_password) errors.confirm_password = PASSWORDS_DIFFER_ERROR;
  return errors;
}

/** The body of POST /auth/reset-password; the e-mail comes from the screen's address. */
export function resetBody(email: string | null, form: ResetForm): Record<string, string> {
  return { email: email ?? '', code: form.code.trim(), new_password: form.new_password };
}
