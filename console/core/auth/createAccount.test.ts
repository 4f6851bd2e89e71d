import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse } from '../testing/fakeBackend';
import type { RegistrationForm } from './registration';

type Module = typeof import('./createAccount');

let harness: Harness;
let createAccount: Module['createAccount'];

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
  mpesa_phone: ' 0712 345 678 ',
};

const seller = { _id: 'seller-1', store_name: 'Duka la Amina' };
const signedIn = (token: string) => jsonResponse(200, { token, seller });

beforeEach(async () => {
  harness = await freshConsole();
  harness.backend.on('PUT', '/sellers/me/payout-settings', () => jsonResponse(200, {}));
  ({ createAccount } = await import('./createAccount'));
});

const requests = () => harness.backend.requests.map((r) => `${r.method} ${r.path}`);

describe('creating the account', () => {
  it('registers, stores the token, then saves the M-Pesa number under that token', async () => {
    harness.backend.on('POST', '/auth/register', () => signedIn('new-token'));

    const outcome = await createAccount(form);

    expect(outcome).toEqual({
      kind: 'created',
      session: { token: 'new-token', seller, staff: null },
    });
    expect(harness.localStorage.getItem('auth_token')).toBe('new-token');
    expect(requests()).toEqual(['POST /auth/register', 'PUT /sellers/me/payout-settings']);
    const [register, payout] = harness.backend.requests;
    expect(register?.body).toMatchObject({
      sales_channels: ['inperson'],
      experience_level: 'starting',
    });
    expect(payout?.headers.get('Authorization')).toBe('Bearer new-token');
    expect(payout?.body).toEqual({
      payout_method: 'mpesa',
      mpesa_type: 'personal',
      mpesa_phone: '0712 345 678',
    });
  });

  it('sends no payout settings without a number, and ignores a failure to save them', async () => {
    harness.backend.on('POST', '/auth/register', () => signedIn('new-token'));
    await createAccount({ ...form, mpesa_phone: '  ' });
    expect(requests()).toEqual(['POST /auth/register']);

    harness.backend.on('PUT', '/sellers/me/payout-settings', () =>
      jsonResponse(500, { error: 'Payout service down' }),
    );
    await expect(createAccount(form)).resolves.toMatchObject({ kind: 'created' });
  });

  it('sends nothing while a field fails its rule', async () => {
    const outcome = await createAccount({ ...form, confirm_password: 'Duka#2026' });
    expect(outcome).toEqual({
      kind: 'invalid',
      errors: { confirm_password: 'Passwords do not match' },
    });
    expect(harness.backend.requests).toHaveLength(0);
  });
});

describe('an e-mail that is already registered', () => {
  it.each([
    ['a 409', () => jsonResponse(409, { error: 'Conflict' })],
    ['an error naming it', () => jsonResponse(400, { error: 'Email Already Registered' })],
  ])('after %s signs in with the same password instead', async (_label, answer) => {
    harness.backend
      .on('POST', '/auth/register', answer)
      .on('POST', '/auth/login', () => signedIn('existing-token'));

    const outcome = await createAccount(form);

    expect(outcome).toMatchObject({ kind: 'created', session: { token: 'existing-token' } });
    expect(harness.backend.requestsTo('POST', '/auth/login')[0]?.body).toEqual({
      email: 'amina@duka.co.ke',
      password: 'Duka#2025',
    });
    expect(harness.localStorage.getItem('auth_token')).toBe('existing-token');
  });

  it('tells the person to log in when that sign-in fails too, and stores nothing', async () => {
    harness.backend
      .on('POST', '/auth/register', () => jsonResponse(409, { error: 'Conflict' }))
      .on('POST', '/auth/login', () => jsonResponse(401, { error: 'Invalid credentials' }));

    await expect(createAccount(form)).resolves.toEqual({
      kind: 'failed',
      error: 'This email is already registered. Please log in instead.',
    });
    expect(harness.localStorage.getItem('auth_token')).toBeNull();
    expect(harness.backend.requestsTo('PUT', '/sellers/me/payout-settings')).toHaveLength(0);
  });
});

describe('other failures', () => {
  it.each([
    ['the body’s error', jsonResponse(400, { error: 'Store name taken' }), 'Store name taken'],
    ['else its message', jsonResponse(500, { message: 'Database busy' }), 'Database busy'],
    [
      'else the fallback',
      jsonResponse(502, 'Bad gateway'),
      'Registration failed. Please try again.',
    ],
    [
      'an answer without a token',
      jsonResponse(201, { seller }),
      'Registration failed. Please try again.',
    ],
  ])('show %s', async (_label, response, expected) => {
    harness.backend.on('POST', '/auth/register', () => response);
    await expect(createAccount(form)).resolves.toEqual({ kind: 'failed', error: expected });
    expect(harness.backend.requestsTo('POST', '/auth/login')).toHaveLength(0);
    expect(harness.localStorage.getItem('auth_token')).toBeNull();
  });
});
