import { beforeEach, describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse } from '../testing/fakeBackend';
import { SERVER_UNREACHABLE, failureText, serverUnreachable } from './authErrors';
import type { RegistrationForm } from './registration';

let harness: Harness;

beforeEach(async () => {
  harness = await freshConsole();
});

const noAnswer = () => {
  // What fetch does when nothing listens on the port.
  throw new TypeError('fetch failed');
};
const seller = { _id: 'seller-1', store_name: 'Duka la Amina' };
const pending = { token: 'tok', seller, staff: null };
const form: RegistrationForm = {
  email: 'amina@duka.co.ke',
  first_name: 'Amina',
  last_name: 'Wanjiru',
  category: 'food',
  channels: ['inperson'],
  experience: 'starting',
  store_name: 'Duka la Amina',
  country: 'Kenya',
  password: 'Duka#2025',
  confirm_password: 'Duka#2025',
  mpesa_phone: '',
};
const account = { first_name: 'Baraka', last_name: 'Otieno', password: 'Duka#2025' };

// Each request the sign-in, registration and invitation screens send, run with no server
// answering that request (the routes before it answer), and what the screen is told.
describe.each<[string, string[], () => Promise<unknown>, unknown]>([
  [
    'the password',
    [],
    async () => (await import('./signIn')).checkPassword('amina@duka.co.ke', 'Duka#2025'),
    { kind: 'refused', signInError: SERVER_UNREACHABLE },
  ],
  [
    'the sign-in code after a right password',
    ['/auth/login'],
    async () => (await import('./signIn')).checkPassword('amina@duka.co.ke', 'Duka#2025'),
    { kind: 'codeNotSent', codeError: SERVER_UNREACHABLE },
  ],
  [
    'a resent sign-in code',
    [],
    async () => (await import('./signIn')).sendSignInCode('amina@duka.co.ke'),
    SERVER_UNREACHABLE,
  ],
  [
    'the sign-in code check',
    [],
    async () => (await import('./signIn')).verifySignInCode('amina@duka.co.ke', '482913', pending),
    SERVER_UNREACHABLE,
  ],
  [
    'the registration code',
    [],
    async () => (await import('./emailVerification')).sendVerificationCode('amina@duka.co.ke'),
    SERVER_UNREACHABLE,
  ],
  [
    'the registration code check',
    [],
    async () => (await import('./emailVerification')).verifyEmail('amina@duka.co.ke', '482913'),
    SERVER_UNREACHABLE,
  ],
  [
    'creating the account',
    [],
    async () => (await import('./createAccount')).createAccount(form),
    { kind: 'failed', error: SERVER_UNREACHABLE },
  ],
  [
    'signing in to an account registered before',
    ['/auth/register'],
    async () => (await import('./createAccount')).createAccount(form),
    { kind: 'failed', error: SERVER_UNREACHABLE },
  ],
  [
    'accepting an invitation',
    [],
    async () =>
      (await import('./invitation')).acceptInvitation('inv-1', {
        ...account,
        confirm_password: account.password,
      }),
    { kind: 'failed', error: SERVER_UNREACHABLE },
  ],
])('%s with no server answering', (_label, answered, run, expected) => {
  it('says that the server cannot be reached', async () => {
    harness.backend
      .on('POST', '/auth/login', () =>
        answered.includes('/auth/login') ? jsonResponse(200, pending) : noAnswer(),
      )
      .on('POST', '/auth/send-login-code', noAnswer)
      .on('POST', '/auth/verify-login-code', noAnswer)
      .on('POST', '/auth/send-verification-code', noAnswer)
      .on('POST', '/auth/verify-email', noAnswer)
      .on('POST', '/auth/register', () =>
        answered.includes('/auth/register')
          ? jsonResponse(409, { error: 'Email already registered' })
          : noAnswer(),
      )
      .on('POST', '/invites/inv-1/accept', noAnswer);
    await expect(run()).resolves.toEqual(expected);
  });
});

describe('serverUnreachable', () => {
  const request = { method: 'POST', url: 'http://127.0.0.1:8787/api/v1/auth/login' };
  const answered = { status: 500, headers: new Headers(), data: { error: 'Database locked' } };
  it.each<[string, unknown, boolean, string]>([
    [
      'no answer',
      new ApiError('Network Error', { ...request, kind: 'network' }),
      true,
      SERVER_UNREACHABLE,
    ],
    [
      'a time-out',
      new ApiError('timeout', { ...request, kind: 'timeout' }),
      true,
      SERVER_UNREACHABLE,
    ],
    [
      'an answered error',
      new ApiError('failed', { ...request, kind: 'http', response: answered }),
      false,
      'Database locked',
    ],
    [
      'a request the screen aborted',
      new ApiError('aborted', { ...request, kind: 'aborted' }),
      false,
      'Fallback',
    ],
    ['not a request error', new Error('boom'), false, 'Fallback'],
  ])('%s', (_label, error, unreachable, shown) => {
    expect(serverUnreachable(error)).toBe(unreachable);
    expect(failureText(error, 'Fallback')).toBe(shown);
  });
});
