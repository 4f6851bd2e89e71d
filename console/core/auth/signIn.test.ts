import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { jsonResponse, sseStream } from '../testing/fakeBackend';
import { useFakeClock } from '../testing/fakeClock';

type SignIn = typeof import('./signIn');
type Engine = typeof import('../sync/engine');
type Auth = typeof import('../session/authStore');

let harness: Harness;
let signIn: SignIn;
let engine: Engine;
let auth: Auth;

const seller = { _id: 'seller-1', store_name: 'Duka la Amina' };
const staff = { first_name: 'Baraka', permissions: ['manage_orders'] };

beforeEach(async () => {
  harness = await freshConsole();
  useFakeClock();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness.backend
    .on('GET', '/sync/pull', () =>
      jsonResponse(200, { changes: {}, server_time: 'T1', has_more: false, next_cursor: '' }),
    )
    .on('GET', '/sync/stream', (request) => sseStream(request).response)
    .on('POST', '/auth/login', () => jsonResponse(200, { token: 'tok', seller, staff }))
    .on('POST', '/auth/send-login-code', () => jsonResponse(200, { sent: true }))
    .on('POST', '/auth/verify-login-code', (request) =>
      (request.body as { code: string }).code === '482913'
        ? jsonResponse(200, { verified: true })
        : jsonResponse(400, { error: 'Code expired' }),
    );
  signIn = await import('./signIn');
  engine = await import('../sync/engine');
  auth = await import('../session/authStore');
});

afterEach(async () => {
  await engine.stopSync();
  vi.useRealTimers();
});

function nothingStored(): void {
  expect(harness.localStorage.length).toBe(0);
  expect(engine.isSyncStarted()).toBe(false);
  expect(auth.useAuthStore.getState().isAuthenticated).toBe(false);
}

describe('the password step', () => {
  it('sends the code after a right password but keeps the session back', async () => {
    const outcome = await signIn.checkPassword(' amina@duka.co.ke ', 'Duka#2025');

    expect(outcome).toEqual({
      kind: 'codeSent',
      pending: { token: 'tok', seller, staff },
    });
    expect(harness.backend.requestsTo('POST', '/auth/login')[0]?.body).toEqual({
      email: 'amina@duka.co.ke',
      password: 'Duka#2025',
    });
    expect(harness.backend.requestsTo('POST', '/auth/send-login-code')[0]?.body).toEqual({
      email: 'amina@duka.co.ke',
    });
    nothingStored();
  });

  it.each([
    ['the body’s error', jsonResponse(401, { error: 'Wrong password' }), 'Wrong password'],
    [
      'the wait of a locked account',
      jsonResponse(429, { error: 'Too many attempts. Try again in 1 minute.' }),
      'Too many attempts. Try again in 1 minute.',
    ],
    ['else its message', jsonResponse(500, { message: 'Try later' }), 'Try later'],
    ['else the fallback', jsonResponse(500, {}), 'Login failed. Please try again.'],
    [
      'for an answer without a token',
      jsonResponse(200, { seller }),
      'Login failed. Please try again.',
    ],
  ])('a refused password shows %s and sends no code', async (_label, response, expected) => {
    harness.backend.on('POST', '/auth/login', () => response);
    await expect(signIn.checkPassword('amina@duka.co.ke', 'x')).resolves.toEqual({
      kind: 'refused',
      signInError: expected,
    });
    expect(harness.backend.requestsTo('POST', '/auth/send-login-code')).toHaveLength(0);
  });

  it.each([
    ['the body’s error', jsonResponse(429, { error: 'Too many codes' }), 'Too many codes'],
    // The message field is not used for the code.
    [
      'the fallback',
      jsonResponse(500, { message: 'Mailer down' }),
      'Failed to send verification code',
    ],
  ])('a code that cannot be sent shows %s', async (_label, response, expected) => {
    harness.backend.on('POST', '/auth/send-login-code', () => response);
    await expect(signIn.checkPassword('amina@duka.co.ke', 'Duka#2025')).resolves.toEqual({
      kind: 'codeNotSent',
      codeError: expected,
    });
    nothingStored();
  });
});

describe('the code step', () => {
  const pending = { token: 'tok', seller, staff };

  it('leaves the console signed out while the code is wrong', async () => {
    await expect(signIn.verifySignInCode('amina@duka.co.ke', '111111', pending)).resolves.toBe(
      'Code expired',
    );
    harness.backend.on('POST', '/auth/verify-login-code', () => jsonResponse(400, {}));
    await expect(signIn.verifySignInCode('amina@duka.co.ke', '111111', pending)).resolves.toBe(
      'Invalid verification code',
    );
    nothingStored();
  });

  it('starts the held-back session once the code is right', async () => {
    await expect(
      signIn.verifySignInCode('amina@duka.co.ke', '482913', pending),
    ).resolves.toBeNull();
    await vi.advanceTimersByTimeAsync(0);

    expect(harness.localStorage.getItem('auth_token')).toBe('tok');
    expect(JSON.parse(harness.localStorage.getItem('staff_data') ?? 'null')).toEqual(staff);
    expect(auth.useAuthStore.getState()).toMatchObject({ isAuthenticated: true, isStaff: true });
    expect(engine.isSyncStarted()).toBe(true);
  });
});

describe('signInHeading', () => {
  it('names the address the code went to, or the inbox when there is none', () => {
    expect(signIn.signInHeading(1, 'amina@duka.co.ke').subtitle).toBe(
      'Signing in as amina@duka.co.ke',
    );
    expect(signIn.signInHeading(2, 'amina@duka.co.ke').subtitle).toBe(
      'We sent a code to amina@duka.co.ke',
    );
    expect(signIn.signInHeading(2, '').subtitle).toBe('We sent a code to your inbox');
  });
});
