/**
 * A staff invitation opened from its link: what the backend says about it, the account
 * form's checks, and accepting it. The invitation's e-mail is verified with a code before
 * the account is created, as at registration.
 */
import { isRecord } from '../json';
import { staffAPI } from '../api/facades/storeAPI';
import { parseSignInResult, type SignInResult } from '../session/sessionRecords';
import { failureText } from './authErrors';
import {
  PASSWORDS_DIFFER_ERROR,
  PASSWORD_LENGTH_ERROR,
  brokenPasswordRule,
  type PasswordRule,
} from './fields';

export interface Invitation {
  email: string;
  storeName: string | null;
  storeLogoUrl: string | null;
  role: string | null;
  /** What a custom role may do, for naming it; empty for the named roles. */
  permissions: string[];
}

export interface InvitationRefusal {
  title: string;
  message: string;
  /** Only an accepted invitation offers the "Go to sign in" button. */
  offerSignIn: boolean;
}

export type InvitationView =
  { kind: 'open'; invitation: Invitation } | { kind: 'refused'; refusal: InvitationRefusal };

export const INVITATION_NOT_FOUND: InvitationRefusal = {
  title: 'Invalid\ninvitation',
  message: 'Invitation not found or the link is invalid.',
  offerSignIn: false,
};

const ALREADY_ACCEPTED: InvitationRefusal = {
  title: 'Already\naccepted',
  message: 'This invitation has already been accepted. Sign in with your credentials to continue.',
  offerSignIn: true,
};

const NO_LONGER_VALID: InvitationRefusal = {
  title: 'Invalid\ninvitation',
  message: 'This invitation is no longer valid.',
  offerSignIn: false,
};

const EXPIRED: InvitationRefusal = {
  title: 'Invitation\nexpired',
  message: 'This invitation has expired. Ask the store owner to send a new one.',
  offerSignIn: false,
};

const text = (value: unknown): string | null =>
  typeof value === 'string' && value.trim() !== '' ? value : null;

/** Reads GET /invites/{token}; an answer that cannot be read counts as a bad link. */
export function readInvitation(answer: unknown): InvitationView {
  if (!isRecord(answer)) return { kind: 'refused', refusal: INVITATION_NOT_FOUND };
  if (answer.status !== 'pending') {
    return {
      kind: 'refused',
      refusal: answer.status === 'accepted' ? ALREADY_ACCEPTED : NO_LONGER_VALID,
    };
  }
  if (answer.expired === true) return { kind: 'refused', refusal: EXPIRED };
  const email = text(answer.email);
  if (email === null) return { kind: 'refused', refusal: INVITATION_NOT_FOUND };
  const logo = answer.store_logo;
  return {
    kind: 'open',
    invitation: {
      email,
      storeName: text(answer.store_name),
      storeLogoUrl: isRecord(logo) ? text(logo.url) : null,
      role: text(answer.role),
      permissions: Array.isArray(answer.permissions)
        ? answer.permissions.filter((entry): entry is string => typeof entry === 'string')
        : [],
    },
  };
}

export async function loadInvitation(token: string): Promise<InvitationView> {
  try {
    return readInvitation((await staffAPI.getInviteInfo(encodeURIComponent(token))).data);
  } catch {
    return { kind: 'refused', refusal: INVITATION_NOT_FOUND };
  }
}

export function joinTitle(storeName: string | null): string {
  return `Join ${storeName ?? 'store'}`;
}

export interface InvitationAccountForm {
  first_name: string;
  last_name: string;
  password: string;
  confirm_password: string;
}

const PASSWORD_MESSAGES: Record<PasswordRule, string> = {
  length: PASSWORD_LENGTH_ERROR,
  uppercase: 'Password must include an uppercase letter',
  lowercase: 'Password must include a lowercase letter',
  digit: 'Password must include a number',
  special: 'Password must include a special character',
};

/** The first check the account form fails, in the order they are made, or null. */
export function invitationAccountError(form: InvitationAccountForm): string | null {
  if (form.first_name.trim() === '' || form.last_name.trim() === '') {
    return 'First and last name are required';
  }
  const broken = brokenPasswordRule(form.password);
  if (broken !== null) return PASSWORD_MESSAGES[broken];
  if (form.password !== form.confirm_password) return PASSWORDS_DIFFER_ERROR;
  return null;
}

export const ACCEPT_FAILED = 'Failed to create account';

export type AcceptOutcome =
  | { kind: 'accepted'; session: SignInResult & { staff: NonNullable<SignInResult['staff']> } }
  | { kind: 'failed'; error: string };

/** Creates the staff member's account; the caller then starts the staff session. */
export async function acceptInvitation(
  token: string,
  form: InvitationAccountForm,
): Promise<AcceptOutcome> {
  let session: SignInResult | null;
  try {
    const answer = await staffAPI.acceptInvite(encodeURIComponent(token), {
      first_name: form.first_name.trim(),
      last_name: form.last_name.trim(),
      password: form.password,
    });
    session = parseSignInResult(answer.data);
  } catch (error) {
    return { kind: 'failed', error: failureText(error, ACCEPT_FAILED) };
  }
  if (session === null) return { kind: 'failed', error: ACCEPT_FAILED };
  // The answer names a staff member; without one it still opens a staff session, with no
  // permissions, rather than the owner's.
  return { kind: 'accepted', session: { ...session, staff: session.staff ?? { permissions: [] } } };
}
