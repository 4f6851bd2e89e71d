// The sign-in, registration and password screens in Chromium with no backend at all: the
// console is pointed at a loopback port nothing listens on, and every request there fails
// unanswered. Each screen must say that the server cannot be reached, not that a code
// failed or the password was wrong.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, newConsoleContext } from './browser.mjs';

const UNREACHABLE = 'Cannot reach the server. Check your connection and try again.';

/** A loopback port that was free a moment ago; nothing is left listening on it. */
function unusedPort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

describe('the authentication screens with no server listening', () => {
  let browser;
  let context;
  let apiBase;

  before(async () => {
    apiBase = `http://127.0.0.1:${await unusedPort()}/api/v1`;
    browser = await launchChromium();
  });

  afterEach(async () => {
    await context?.close();
    context = undefined;
  });

  after(() => browser?.close());

  // Screen | what the person does there, up to the request that gets no answer
  const flows = [
    [
      'sign-in, on "Sign In"',
      '/login',
      async (page) => {
        await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
        await page.getByLabel('Email address').fill('amina@duka.co.ke');
        await page.getByRole('button', { name: 'Continue', exact: true }).click();
        await page.getByLabel('Password', { exact: true }).fill('Duka#2025-till');
        await page.getByRole('button', { name: 'Sign In' }).click();
      },
    ],
    [
      'registration, on "Continue with email"',
      '/register',
      async (page) => {
        await page.getByRole('heading', { name: 'Start for free' }).waitFor();
        await page.getByLabel('Email address').fill('wanjiku@kibanda.co.ke');
        await page.getByRole('button', { name: 'Continue with email' }).click();
      },
    ],
    [
      'forgotten password, on "Send Reset Code"',
      '/forgot-password',
      async (page) => {
        await page.getByLabel('Email address').fill('amina@duka.co.ke');
        await page.getByRole('button', { name: 'Send Reset Code' }).click();
      },
    ],
    [
      'password reset, on "Reset Password"',
      '/reset-password?email=amina%40duka.co.ke',
      async (page) => {
        await page.getByLabel('Reset code').fill('482913');
        await page.getByLabel('New password', { exact: true }).fill('Duka#2025-new');
        await page.getByLabel('Confirm new password').fill('Duka#2025-new');
        await page.getByRole('button', { name: 'Reset Password' }).click();
      },
    ],
  ];

  for (const [what, path, act] of flows) {
    it(`${what}: says the server cannot be reached`, async () => {
      context = await newConsoleContext(browser, { apiBase });
      const page = await context.newPage();
      const sent = [];
      page.on('requestfailed', (request) => {
        if (request.url().startsWith(`${apiBase}/`)) sent.push(request.url());
      });
      await page.goto(new URL(path, consoleUrl()).href);
      await act(page);
      await page.getByText(UNREACHABLE).waitFor();
      // The request did go out, to the port the console was handed, and no other text
      // pretends the server answered.
      assert.ok(sent.length > 0, 'no request reached for the backend');
      const body = await page.locator('body').innerText();
      for (const wrong of [
        'Failed to send verification code',
        'Login failed',
        'Failed to send reset code',
        'Failed to reset password',
      ]) {
        assert.ok(!body.includes(wrong), `"${wrong}" shows beside the unreachable text`);
      }
    });
  }
});
