/* global navigator, localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openConsole } from './browser.mjs';

const EMAIL = 'amina@duka.co.ke';
const RIGHT_CODE = '482913';
const seller = { _id: 'seller-1', store_name: 'Duka la Amina', email: EMAIL };

/** The backend as far as signing in and the first sync need it; records what it was sent. */
function fakeBackend() {
  const sent = [];
  const answer = ({ method, path, body }) => {
    sent.push({ method, path, body });
    switch (`${method} ${path}`) {
      case 'POST /auth/login':
        return { status: 200, body: { token: 'tok', seller } };
      case 'POST /auth/send-login-code':
        return { status: 200, body: { sent: true } };
      case 'POST /auth/verify-login-code':
        return body?.code === RIGHT_CODE
          ? { status: 200, body: { verified: true } }
          : { status: 400, body: {} };
      case 'GET /sellers/me':
        return { status: 200, body: seller };
      case 'GET /sync/pull':
        return {
          status: 200,
          body: { changes: {}, server_time: 'T1', has_more: false, next_cursor: '' },
        };
      case 'GET /sync/stream':
        return { status: 200, contentType: 'text/event-stream', text: '' };
      default:
        return { status: 404, body: { error: 'Not found' } };
    }
  };
  return { sent, answer, authCalls: () => sent.filter((r) => r.path.startsWith('/auth/')) };
}

describe('signing in with an e-mailed code, in Chromium', () => {
  let browser;
  let session;
  let backend;

  const page = () => session.page;
  const boxes = () => page().getByRole('group', { name: 'Verification code' }).getByRole('textbox');
  const codeInBoxes = () =>
    boxes().evaluateAll((inputs) => inputs.map((input) => input.value).join(''));
  const storedToken = () => page().evaluate(() => localStorage.getItem('auth_token'));

  /** Pastes through the real clipboard, as Ctrl+V would. */
  const paste = async (text) => {
    await page().evaluate((value) => navigator.clipboard.writeText(value), text);
    await page().keyboard.press('Control+V');
  };

  /** E-mail, Enter, password, Enter: the first field of each step has focus already. */
  const reachCodeStep = async () => {
    await page().getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page().keyboard.type(EMAIL);
    await page().keyboard.press('Enter');
    await page().getByRole('heading', { name: 'Enter your password' }).waitFor();
    await page().keyboard.type('Duka#2025');
    await page().keyboard.press('Enter');
    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
  };

  before(async () => {
    browser = await launchChromium();
  });

  after(async () => {
    await browser.close();
  });

  beforeEach(async () => {
    await session?.context.close();
    backend = fakeBackend();
    session = await openConsole(browser, { path: '/', answer: backend.answer });
    await session.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  });

  it('sends a signed-out visitor to sign-in; a pasted code signs in and opens home', async () => {
    await page().waitForURL('**/login');
    await reachCodeStep();
    assert.equal(await storedToken(), null, 'nothing is stored before the code is verified');
    assert.match(
      await page()
        .getByRole('button', { name: /^Resend code in \d+s$/ })
        .textContent(),
      /Resend code in \d+s/,
    );

    await paste(RIGHT_CODE);

    await page().waitForURL((url) => url.pathname === '/');
    await page().locator('.dash-header__title').first().waitFor();
    assert.equal(new URL(page().url()).pathname, '/');
    assert.equal(await page().title(), 'Home · Kovrin Seller');
    assert.equal(await storedToken(), 'tok');
    assert.deepEqual(
      backend.authCalls().map(({ path, body }) => [path, body]),
      [
        ['/auth/login', { email: EMAIL, password: 'Duka#2025' }],
        ['/auth/send-login-code', { email: EMAIL }],
        ['/auth/verify-login-code', { email: EMAIL, code: RIGHT_CODE }],
      ],
    );
    assert.deepEqual(session.errors, [], 'the page threw');
  });

  it('keeps a refused code on screen and verifies again once a digit is corrected', async () => {
    await page().goto(new URL('/login', page().url()).href);
    await reachCodeStep();

    await paste('482910');

    await page().getByText('Invalid verification code').first().waitFor();
    assert.equal(await codeInBoxes(), '482910');
    assert.equal(await storedToken(), null);

    // The last box holds focus; clearing it disables Verify until the code is whole again.
    await page().keyboard.press('Backspace');
    assert.equal(await page().getByRole('button', { name: 'Verify' }).isDisabled(), true);
    await page().keyboard.type('3');

    await page().waitForURL((url) => url.pathname === '/');
    await page().locator('.dash-header__title').first().waitFor();
    assert.equal(await storedToken(), 'tok');
    assert.deepEqual(
      backend
        .authCalls()
        .filter(({ path }) => path === '/auth/verify-login-code')
        .map(({ body }) => body.code),
      ['482910', RIGHT_CODE],
    );
    assert.deepEqual(session.errors, [], 'the page threw');
  });
});
