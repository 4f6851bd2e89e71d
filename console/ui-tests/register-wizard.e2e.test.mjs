// The registration wizard's buttons and read-out messages in Chromium, against a real
// kovrin-backend process: what a screen reader finds on each step, and the last step's
// button, which creates the account.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { launchChromium, openLiveConsole } from './browser.mjs';
import { closeAll, closePages, enterCode, startLiveBackend } from './live-backend.mjs';

const PASSWORD = 'Duka#2025-till';

describe('the registration wizard, in Chromium against the real backend', () => {
  let browser;
  let backend;
  let session;

  const page = () => session.page;
  const button = (name) => page().getByRole('button', { name, exact: true });
  /** Everything the accessibility tree holds, hidden alerts included. */
  const accessibleText = () => page().locator('body').ariaSnapshot();

  /** Fails when a message shown on an earlier step is still in the accessibility tree. */
  const expectNoneOf = async (messages, where) => {
    const tree = await accessibleText();
    for (const message of messages) {
      assert.ok(!tree.includes(message), `"${message}" is still read out on ${where}`);
    }
  };

  before(async () => {
    backend = await startLiveBackend();
    browser = await launchChromium();
  });

  afterEach(async () => {
    const closing = session;
    session = undefined;
    await closePages([closing]);
  });

  after(() => closeAll(browser, backend));

  it('reads no message of an earlier step on later ones and ends on "Create account"', async () => {
    const email = 'wanjiku@kibanda.co.ke';
    session = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/register' });

    await page().getByRole('heading', { name: 'Start for free' }).waitFor();
    await page().getByLabel('Email address').fill(email);
    await button('Continue with email').click();
    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
    await enterCode(page(), await backend.newestCode(email));

    // Going on with the names empty: the message shows and the field alert reads it.
    await page().getByRole('heading', { name: 'Tell us about yourself' }).waitFor();
    await button('Continue').click();
    await page()
      .getByRole('alert')
      .filter({ hasText: 'First name is required' })
      .waitFor({ state: 'attached' });
    await page().getByLabel('First name').fill('Wanjiku');
    await page().getByLabel('Last name').fill('Kamau');
    await button('Continue').click();

    const earlier = ['First name is required'];
    const steps = [
      {
        heading: 'What will you be selling?',
        answer: () => page().getByRole('radio', { name: 'Home & Living' }).click(),
      },
      {
        heading: 'Where do you want to sell?',
        answer: () => page().getByRole('checkbox', { name: 'In person' }).click(),
      },
      {
        heading: 'What describes you best?',
        answer: () => page().getByRole('radio', { name: "I'm just getting started" }).click(),
      },
      {
        heading: 'Name your store',
        // Once more with a field left empty, so the last step has two messages to leave behind.
        answer: async () => {
          await button('Continue').click();
          await page()
            .getByRole('alert')
            .filter({ hasText: 'Store name is required' })
            .waitFor({ state: 'attached' });
          earlier.push('Store name is required');
          await page().getByLabel('Store name').fill('Kibanda cha Wanjiku');
          await page().getByPlaceholder('Search countries...').fill('kenya');
          await page().getByRole('radio', { name: 'Kenya' }).click();
        },
      },
    ];
    for (const { heading, answer } of steps) {
      await page().getByRole('heading', { name: heading }).waitFor();
      await expectNoneOf(earlier, `"${heading}"`);
      assert.equal(await button('Continue').count(), 1, `"${heading}" goes on with "Continue"`);
      await answer();
      await button('Continue').click();
    }

    await page().getByRole('heading', { name: 'Secure your account' }).waitFor();
    await expectNoneOf(earlier, '"Secure your account"');
    assert.equal(await button('Continue').count(), 0, 'the last step does not say "Continue"');
    await page().getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page().getByLabel('Confirm password').fill(PASSWORD);
    await button('Create account').click();

    await page().waitForURL('**/online-store/themes');
    const login = await backend.api('POST', '/auth/login', {
      body: { email, password: PASSWORD },
    });
    assert.equal(login.status, 200, 'the account exists');
  });
});
