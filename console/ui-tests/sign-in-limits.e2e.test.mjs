// A locked sign-in in Chromium against a real kovrin-backend: after ten wrong passwords the
// screen shows the backend's own "Too many attempts" text, and the right password waits too.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openLiveConsole } from './browser.mjs';
import { closePages, enterPassword, requestJson, startLiveBackend } from './live-backend.mjs';

const EMAIL = 'otieno.locked@duka.test';
const PASSWORD = 'Duka-Till-2026!';
const LOCKED = 'Too many attempts. Try again in 1 minute.';

describe('a sign-in locked by wrong passwords', () => {
  let browser;
  let backend;
  let opened;

  before(async () => {
    backend = await startLiveBackend();
    await backend.registerSeller({ email: EMAIL, password: PASSWORD, storeName: 'Duka' });
    browser = await launchChromium();
    opened = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/login' });
  });

  after(async () => {
    await closePages([opened]);
    await browser?.close();
    await backend?.close();
  });

  it('shows the wait the backend names, even for the right password', async () => {
    for (let attempt = 1; attempt <= 10; attempt += 1) {
      const wrong = await requestJson(`${backend.apiBase}/auth/login`, {
        method: 'POST',
        body: { email: EMAIL, password: 'Wrong-pass-1!' },
      });
      assert.equal(wrong.status, 401, `wrong password ${attempt}`);
    }
    const { page } = opened;
    await enterPassword(page, { email: EMAIL, password: PASSWORD });
    await page.getByRole('alert').filter({ hasText: LOCKED }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/login');
  });
});
