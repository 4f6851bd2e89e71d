// Resetting a forgotten password in Chromium against a real kovrin-backend: the e-mail
// typed on the sign-in screen goes along to the forgot-password form, the reset code comes
// from the development mailbox, and sign-in then says the password was reset, with the
// e-mail filled in, and takes the new password.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openLiveConsole } from './browser.mjs';
import { closePages, enterCode, startLiveBackend, until } from './live-backend.mjs';

const EMAIL = 'wanjiku.reset@duka.test';
const OLD_PASSWORD = 'Duka-Old-2026!';
const NEW_PASSWORD = 'Duka-New-2027!';

describe('a forgotten password, reset from the sign-in screen', () => {
  let browser;
  let backend;
  let opened;

  before(async () => {
    backend = await startLiveBackend();
    await backend.registerSeller({ email: EMAIL, password: OLD_PASSWORD, storeName: 'Duka' });
    browser = await launchChromium();
    opened = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/login' });
  });

  after(async () => {
    await closePages([opened]);
    await browser?.close();
    await backend?.close();
  });

  it('carries the e-mail along and confirms the reset on the sign-in screen', async () => {
    const { page } = opened;
    await page.getByLabel('Email address').fill(EMAIL);
    await page.getByRole('link', { name: 'Forgot password?' }).click();
    const forgotEmail = page.getByLabel('Email address');
    await page.getByRole('button', { name: 'Send Reset Code' }).waitFor();
    assert.equal(await forgotEmail.inputValue(), EMAIL, 'the e-mail typed at sign-in goes along');

    const askedAt = Date.now() - 1000;
    await page.getByRole('button', { name: 'Send Reset Code' }).click();
    await page.getByRole('button', { name: 'Enter Reset Code' }).click();
    const resetCode = await backend.newestCode(EMAIL, askedAt);
    await page.getByLabel('Reset code').fill(resetCode);
    await page.getByLabel('New password', { exact: true }).fill(NEW_PASSWORD);
    await page.getByLabel('Confirm new password').fill(NEW_PASSWORD);
    await page.getByRole('button', { name: 'Reset Password' }).click();

    await page
      .getByRole('status')
      .filter({ hasText: 'Your password has been reset. Sign in with your new password.' })
      .waitFor();
    assert.equal(await page.getByLabel('Email address').inputValue(), EMAIL);
    await page.getByRole('button', { name: 'Continue' }).click();
    await page.getByLabel('Password', { exact: true }).fill(NEW_PASSWORD);
    const askedForCode = Date.now() - 1000;
    await page.getByRole('button', { name: 'Sign In' }).click();
    // The sign-in code, not the reset code sent a moment before it.
    const signInCode = await until('the sign-in code', async () => {
      const code = await backend.newestCode(EMAIL, askedForCode);
      return code === resetCode ? undefined : code;
    });
    await enterCode(page, signInCode);
    await until('signed in', () => new URL(page.url()).pathname !== '/login');
  });
});
