import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse } from '../testing/fakeBackend';
import {
  INVITATION_NOT_FOUND,
  invitationAccountError,
  joinTitle,
  readInvitation,
  type InvitationAccountForm,
} from './invitation';

const pending = {
  status: 'pending',
  expired: false,
  email: 'baraka@duka.co.ke',
  store_name: 'Duka la Amina',
  store_logo: { url: 'http://127.0.0.1:8787/logo.png' },
  role: 'custom',
  permissions: ['manage_orders', 7, 'view_customers'],
};

describe('readInvitation', () => {
  it('opens a pending invitation', () => {
    expect(readInvitation(pending)).toEqual({
      kind: 'open',
      invitation: {
        email: 'baraka@duka.co.ke',
        storeName: 'Duka la Amina',
        storeLogoUrl: 'http://127.0.0.1:8787/logo.png',
        role: 'custom',
        permissions: ['manage_orders', 'view_customers'],
      },
    });
  });

  it.each<[string, unknown, string, string]>([
    [
      'accepted',
      { ...pending, status: 'accepted' },
      'Already\naccepted',
      'This invitation has already been accepted. Sign in with your credentials to continue.',
    ],
    [
      'revoked',
      { ...pending, status: 'revoked' },
      'Invalid\ninvitation',
      'This invitation is no longer valid.',
    ],
    // The status is looked at before the expiry.
    [
      'accepted and expired',
      { ...pending, status: 'accepted', expired: true },
      'Already\naccepted',
      'This invitation has already been accepted. Sign in with your credentials to continue.',
    ],
    [
      'pending but expired',
      { ...pending, expired: true },
      'Invitation\nexpired',
      'This invitation has expired. Ask the store owner to send a new one.',
    ],
    [
      'pending without an e-mail',
      { ...pending, email: '' },
      'Invalid\ninvitation',
      'Invitation not found or the link is invalid.',
    ],
    [
      'not an object',
      'pending',
      'Invalid\ninvitation',
      'Invitation not found or the link is invalid.',
    ],
  ])('refuses an invitation that is %s', (_label, answer, title, message) => {
    expect(readInvitation(answer)).toMatchObject({ kind: 'refused', refusal: { title, message } });
  });

  it('offers "Go to sign in" only for an accepted invitation', () => {
    const offers = (answer: unknown) => {
      const view = readInvitation(answer);
      return view.kind === 'refused' && view.refusal.offerSignIn;
    };
    expect(offers({ ...pending, status: 'accepted' })).toBe(true);
    expect(offers({ ...pending, expired: true })).toBe(false);
  });

  it('names the store to join, or just "store"', () => {
    expect(joinTitle('Duka la Amina')).toBe('Join Duka la Amina');
    expect(readInvitation({ ...pending, store_name: null })).toMatchObject({
      invitation: { storeName: null, storeLogoUrl: 'http://127.0.0.1:8787/logo.png' },
    });
    expect(joinTitle(null)).toBe('Join store');
  });
});

describe('invitationAccountError', () => {
  const valid: InvitationAccountForm = {
    first_name: 'Baraka',
    last_name: 'Otieno',
    password: 'Duka#2025',
    confirm_password: 'Duka#2025',
  };

  it.each<[string, Partial<InvitationAccountForm>, string | null]>([
    ['nothing wrong', {}, null],
    ['a blank last name', { last_name: '  ' }, 'First and last name are required'],
    // Names come first, so a short password is not mentioned yet.
    [
      'a blank first name and a short password',
      { first_name: '', password: 'x' },
      'First and last name are required',
    ],
    ['seven characters', { password: 'Duka#20' }, 'Password must be at least 8 characters'],
    ['no capital', { password: 'duka#2025' }, 'Password must include an uppercase letter'],
    ['no small letter', { password: 'DUKA#2025' }, 'Password must include a lowercase letter'],
    ['no digit', { password: 'Duka#duka' }, 'Password must include a number'],
    ['no special character', { password: 'Duka2025' }, 'Password must include a special character'],
    ['a confirmation that differs', { confirm_password: 'Duka#2026' }, 'Passwords do not match'],
  ])('%s → %j', (_label, change, expected) => {
    expect(invitationAccountError({ ...valid, ...change })).toBe(expected);
  });
});

describe('talking to the backend', () => {
  let harness: Harness;
  let invitation: typeof import('./invitation');

  beforeEach(async () => {
    harness = await freshConsole();
    invitation = await import('./invitation');
  });

  it('counts a failed lookup as a bad link', async () => {
    harness.backend.on('GET', '/invites/abc', () => jsonResponse(404, { error: 'Not found' }));
    await expect(invitation.loadInvitation('abc')).resolves.toEqual({
      kind: 'refused',
      refusal: INVITATION_NOT_FOUND,
    });
    harness.backend.offline = true;
    await expect(invitation.loadInvitation('abc')).resolves.toMatchObject({ kind: 'refused' });
  });

  it('accepts with trimmed names and hands back a staff session', async () => {
    const staff = { first_name: 'Baraka', permissions: ['manage_orders'] };
    harness.backend.on('POST', '/invites/abc/accept', () =>
      jsonResponse(200, { token: 'staff-tok', staff, seller: { _id: 'seller-1' } }),
    );
    const form = {
      first_name: ' Baraka ',
      last_name: 'Otieno ',
      password: ' Duka#2025',
      confirm_password: ' Duka#2025',
    };

    await expect(invitation.acceptInvitation('abc', form)).resolves.toEqual({
      kind: 'accepted',
      session: { token: 'staff-tok', staff, seller: { _id: 'seller-1' } },
    });
    expect(harness.backend.requestsTo('POST', '/invites/abc/accept')[0]?.body).toEqual({
      first_name: 'Baraka',
      last_name: 'Otieno',
      password: ' Duka#2025',
    });
  });

  it.each([
    ['the body’s error', jsonResponse(409, { error: 'Invitation used' }), 'Invitation used'],
    ['else the fallback', jsonResponse(500, { message: 'Boom' }), 'Failed to create account'],
    ['for an answer without a token', jsonResponse(200, { staff: {} }), 'Failed to create account'],
  ])('a failed acceptance shows %s', async (_label, response, expected) => {
    harness.backend.on('POST', '/invites/abc/accept', () => response);
    const form = { first_name: 'B', last_name: 'O', password: 'p', confirm_password: 'p' };
    await expect(invitation.acceptInvitation('abc', form)).resolves.toEqual({
      kind: 'failed',
      error: expected,
    });
  });
});
