/**
 * Creating the seller's account at the end of the registration wizard. An e-mail that is
 * already registered is tried as a sign-in with the same password, so someone who
 * registers twice lands in their store instead of on an error.
 */
import { responseStatus } from '../api/apiError';
import { authAPI } from '../api/facades/authAPI';
import { sellerAPI } from '../api/facades/sellerAPI';
import { AUTH_TOKEN_KEY } from '../api/token';
import { writeLocal } from '../platform/localStore';
import { parseSignInResult, type SignInResult } from '../session/sessionRecords';
import {
  bodyErrorText,
  failureTextWithMessage,
  serverUnreachable,
  SERVER_UNREACHABLE,
} from './authErrors';
import {
  registerBody,
  registrationErrors,
  type RegistrationErrors,
  type RegistrationForm,
} from './registration';

export const REGISTRATION_FAILED = 'Registration failed. Please try again.';
export const ALREADY_REGISTERED = 'This email is already registered. Please log in instead.';

export type AccountOutcome =
  /** Some field fails its rule; nothing was sent. */
  | { kind: 'invalid'; errors: RegistrationErrors }
  | { kind: 'failed'; error: string }
  /** The token is stored; the caller completes the sign-in with `session`. */
  | { kind: 'created'; session: SignInResult };

function isAlreadyRegistered(error: unknown): boolean {
  if (responseStatus(error) === 409) return true;
  return bodyErrorText(error, '').toLowerCase().includes('already registered');
}

/** The session of the existing account, or the text to show when there is none. */
async function signInInstead(form: RegistrationForm): Promise<SignInResult | string> {
  try {
    const answer = await authAPI.login({ email: form.email.trim(), password: form.password });
    return parseSignInResult(answer.data) ?? ALREADY_REGISTERED;
  } catch (error) {
    return serverUnreachable(error) ? SERVER_UNREACHABLE : ALREADY_REGISTERED;
  }
}

export async function createAccount(form: RegistrationForm): Promise<AccountOutcome> {
  const errors = registrationErrors(form);
  if (Object.keys(errors).length > 0) return { kind: 'invalid', errors };

  let session: SignInResult | null;
  try {
    session = parseSignInResult((await authAPI.register(registerBody(form))).data);
    if (session === null) return { kind: 'failed', error: REGISTRATION_FAILED };
  } catch (error) {
    if (!isAlreadyRegistered(error)) {
      return { kind: 'failed', error: failureTextWithMessage(error, REGISTRATION_FAILED) };
    }
    const existing = await signInInstead(form);
    if (typeof existing === 'string') return { kind: 'failed', error: existing };
    session = existing;
  }

  // Stored before the payout call so that the call carries the new account's token.
  writeLocal(AUTH_TOKEN_KEY, session.token);
  const phone = form.mpesa_phone.trim();
  if (phone !== '') {
    try {
      await sellerAPI.updatePayoutSettings({
        payout_method: 'mpesa',
        mpesa_type: 'personal',
        mpesa_phone: phone,
      });
    } catch {
      // The payout number can be set later in the payout settings.
    }
  }
  return { kind: 'created', session };
}
