/**
 * Proving that a person holds an e-mail address before an account is made for it, at
 * registration and when a staff invitation is accepted.
 */
import { authAPI } from '../api/facades/authAPI';
import { failureText } from './authErrors';
import { INVALID_CODE, SEND_CODE_FAILED } from './signIn';

/** E-mails a verification code; the message to show when that failed, else null. */
export async function sendVerificationCode(email: string): Promise<string | null> {
  try {
    await authAPI.sendVerificationCode({ email: email.trim() });
    return null;
  } catch (error) {
    return failureText(error, SEND_CODE_FAILED);
  }
}

/** Checks the code; the message to show when it was refused, else null. */
export async function verifyEmail(email: string, code: string): Promise<string | null> {
  try {
    await authAPI.verifyEmail({ email: email.trim(), code });
    return null;
  } catch (error) {
    return failureText(error, INVALID_CODE);
  }
}
