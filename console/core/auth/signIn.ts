/**
 * Signing in: e-mail, then password, then the code e-mailed to the seller. The backend's
 * sign-in answer is held by the screen until the code is verified; only then does the
 * session start, so a password alone never leaves a session on the device.
 */
import { authAPI } from '../api/facades/authAPI';
import { completeLogin } from '../session/authStore';
import { parseSignInResult, type SignInResult } from '../session/sessionRecords';
import { failureText, failureTextWithMessage } from './authErrors';

export type SignInStep = 0 | 1 | 2;
export const SIGN_IN_STEP_COUNT = 3;

export const PASSWORD_REQUIRED_ERROR = 'Password is required';
export const LOGIN_FAILED = 'Login failed. Please try again.';
export const SEND_CODE_FAILED = 'Failed to send verification code';
export const INVALID_CODE = 'Invalid verification code';

export function signInHeading(
  step: SignInStep,
  email: string,
): { title: string; subtitle: string } {
  switch (step) {
    case 0:
      return { title: 'Welcome\nback', subtitle: 'Enter your email to continue' };
    case 1:
      return { title: 'Enter your\npassword', subtitle: `Signing in as ${email.trim()}` };
    case 2:
      return { title: 'Verify your\nemail', subtitle: codeSentTo(email) };
  }
}

/** "We sent a code to " and the address, or "your inbox" when there is none. */
export function codeSentTo(email: string): string {
  const address = email.trim();
  return `We sent a code to ${address === '' ? 'your inbox' : address}`;
}

export function passwordError(password: string): string | null {
  return password === '' ? PASSWORD_REQUIRED_ERROR : null;
}

export type PasswordOutcome =
  /** The password was right and a code is on its way; the answer waits for the code. */
  | { kind: 'codeSent'; pending: SignInResult }
  | { kind: 'refused'; signInError: string }
  | { kind: 'codeNotSent'; codeError: string };

/** Checks the password with the backend, then asks it to e-mail the sign-in code. */
export async function checkPassword(email: string, password: string): Promise<PasswordOutcome> {
  const address = email.trim();
  let pending: SignInResult | null;
  try {
    pending = parseSignInResult((await authAPI.login({ email: address, password })).data);
  } catch (error) {
    return { kind: 'refused', signInError: failureTextWithMessage(error, LOGIN_FAILED) };
  }
  if (pending === null) return { kind: 'refused', signInError: LOGIN_FAILED };
  const codeError = await sendSignInCode(address);
  return codeError === null ? { kind: 'codeSent', pending } : { kind: 'codeNotSent', codeError };
}

/** E-mails a sign-in code; the message to show when that failed, else null. */
export async function sendSignInCode(email: string): Promise<string | null> {
  try {
    await authAPI.sendLoginCode({ email: email.trim() });
    return null;
  } catch (error) {
    return failureText(error, SEND_CODE_FAILED);
  }
}

/**
 * Verifies the code and, when it is right, starts the session held back since the
 * password step. Returns the message to show when the code was refused, else null.
 */
export async function verifySignInCode(
  email: string,
  code: string,
  pending: SignInResult,
): Promise<string | null> {
  try {
    await authAPI.verifyLoginCode({ email: email.trim(), code });
  } catch (error) {
    return failureText(error, INVALID_CODE);
  }
  completeLogin(pending);
  return null;
}
