// The product list and the customer screens in Chromium against the real backend's demo
// shop: search and filter over the demo catalogue, a customer added while offline that
// syncs once back online, and a contact edit.
/* global localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';
import { after, afterEach, before, describe, it } from 'node:test';
import { clearTimeout, setTimeout } from 'node:timers';
import { setTimeout as delay } from 'node:timers/promises';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openLiveConsole } from './browser.mjs';
import { backendBinary, requestJson } from './live-backend.mjs';

const OWNER = 'demo.owner@kovrin.test';
const PASSWORD = process.env.KOVRIN_DEMO_PASSWORD || 'Kovrin-Demo-2026!';
const WAIT_MS = 20_000;
const LISTENING = /listening on (http:\/\/127\.0\.0\.1:\d+)\/api\/v1/;
// Screenshots for a person to look at; not compared by the test.
const SHOTS = process.env.KOVRIN_SHOTS_DIR ?? join(tmpdir(), 'kovrin-catalogue-customers-shots');

async function until(what, probe, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > deadline) {
      throw new Error(`Gave up waiting for ${what}; last seen: ${JSON.stringify(last)}`);
    }
    await delay(100);
  }
}

/** kovrin-backend with the demo shop, on a free loopback port and a database of its own. */
async function startDemoBackend(consoleOrigin) {
  const folder = await mkdtemp(join(tmpdir(), 'kovrin-demo-'));
  const child = spawn(
    backendBinary(),
    [
      '--demo',
      '--port',
      '0',
      '--db',
      join(folder, 'backend.db'),
      '--password-iterations',
      '1000',
      '--cors-origin',
      consoleOrigin,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let output = '';
  const origin = await new Promise((resolveStart, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`kovrin-backend --demo printed no address:\n${output}`));
    }, 30_000);
    const read = (chunk) => {
      output += chunk.toString();
      const match = LISTENING.exec(output);
      if (match === null) return;
      clearTimeout(timer);
      child.stdout.resume();
      child.stderr.resume();
      resolveStart(match[1]);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`kovrin-backend --demo exited (${code}):\n${output}`));
    });
  });
  const apiBase = `${origin}/api/v1`;
  return {
    origin,
    apiBase,
    api: (method, path, options = {}) => requestJson(`${apiBase}${path}`, { ...options, method }),
    async newestCode(email, notBefore) {
      return until(`a sign-in code for ${email}`, async () => {
        const answer = await requestJson(`${origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
        const message = (answer.body?.messages ?? []).find(
          (entry) => typeof entry.code === 'string' && Date.parse(entry.sent_at) >= notBefore,
        );
        return message?.code;
      });
    },
    async close() {
      child.removeAllListeners('exit');
      child.kill('SIGTERM');
      await new Promise((done) => {
        if (child.exitCode !== null || child.signalCode !== null) done();
        else child.once('exit', done);
      });
      await rm(folder, { recursive: true, force: true });
    },
  };
}

describe('products and customers against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let session;
  const page = () => session.page;
  const token = () => page().evaluate(() => localStorage.getItem('auth_token'));

  /** Signs the demo owner in through the screens (password, then e-mailed code). */
  const signIn = async ({ path, width = 1280, height = 800 }) => {
    session = await openLiveConsole(browser, {
      apiBase: backend.apiBase,
      path: '/login',
      width,
      height,
    });
    await page().getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page().getByLabel('Email address').fill(OWNER);
    await page().getByRole('button', { name: 'Continue', exact: true }).click();
    await page().getByLabel('Password', { exact: true }).fill(PASSWORD);
    const asked = Date.now() - 1000;
    await page().getByRole('button', { name: 'Sign In' }).click();
    await page().getByRole('textbox', { name: 'Digit 1 of 6' }).click();
    await page().keyboard.type(await backend.newestCode(OWNER, asked));
    await until('the signed-in frame', async () => new URL(page().url()).pathname !== '/login');
    await page().goto(new URL(path, consoleUrl()).href);
    // The demo owner has no payout method yet: the frame asks once, and "Later" puts it off.
    const later = page().getByRole('button', { name: 'Later', exact: true });
    try {
      await later.waitFor({ timeout: 5_000 });
      await later.click();
    } catch {
      // Not asked this time.
    }
  };

  const shot = async (name) => {
    const size = page().viewportSize();
    await page().screenshot({ path: join(SHOTS, `${name}-${size.width}x${size.height}.png`) });
  };

  /** The product titles in the rows on screen. */
  const productRows = () =>
    page()
      .getByRole('grid', { name: 'Products' })
      .locator('[role="row"][aria-rowindex]:not([aria-rowindex="1"])')
      .allInnerTexts();

  before(async () => {
    await mkdir(SHOTS, { recursive: true });
    backend = await startDemoBackend(new URL(consoleUrl()).origin);
    browser = await launchChromium();
  });

  afterEach(async () => {
    const errors = session?.errors ?? [];
    await session?.context.close();
    session = undefined;
    assert.deepEqual(errors, [], 'the page threw');
  });

  after(async () => {
    await browser?.close();
    await backend?.close();
  });

  it('lists the demo products, narrows them by search and filters by status', async () => {
    await signIn({ path: '/products' });
    await page().getByText('Total products').waitFor();
    await until('the first page of products', async () => (await productRows()).length > 0);
    await shot('products');
    // The quick search looks through loaded rows only: load every page first.
    const more = page().getByRole('button', { name: /^Load more/ });
    while (await more.isVisible()) {
      await more.click();
      await delay(300);
    }
    await page().getByText('Total products').waitFor();
    await page().getByLabel('Search products').fill('rice');
    await until('only rice on screen', async () => {
      const rows = await productRows();
      return rows.length > 0 && rows.every((row) => /rice/i.test(row)) && rows;
    });
    // Vendor and category names match too: "Mlima Mills" makes two flour rows.
    await page().getByLabel('Search products').fill('mlima');
    await until('the two Mlima Mills rows', async () => (await productRows()).length === 2);
    await page().getByLabel('Search products').fill('');

    // One product made a draft elsewhere; the Draft filter asks the backend for drafts only.
    const listed = await backend.api('GET', '/products/me?limit=5', { token: await token() });
    const draft = listed.body.products[0];
    const updated = await backend.api('PUT', `/products/${draft._id}`, {
      token: await token(),
      body: { status: 'draft' },
    });
    assert.equal(updated.status, 200, JSON.stringify(updated.body));
    await page().getByRole('button', { name: 'Draft', exact: true }).click();
    await until('only the draft product', async () => {
      const rows = await productRows();
      return rows.length === 1 && rows[0].includes(draft.title);
    });
    assert.ok(
      session.apiRequests.some(
        (request) =>
          request.path.startsWith('/products/me?') && request.path.includes('status=draft'),
      ),
    );
  });

  it('shows the products on a phone as cards', async () => {
    await signIn({ path: '/products', width: 390, height: 844 });
    await page()
      .getByRole('list', { name: 'Products' })
      .getByText(/in stock/)
      .first()
      .waitFor();
    await shot('products');
  });

  it('adds a customer while offline, lists it at once and syncs it when back online', async () => {
    await signIn({ path: '/customers' });
    await page().getByText('Wanjiru Kamau', { exact: true }).first().waitFor();
    await shot('customers');

    await page()
      .getByRole('switch', { name: /Offline mode/ })
      .click();
    await page().getByRole('button', { name: 'Add customer' }).first().click();
    await page().getByRole('heading', { name: 'New customer' }).waitFor();
    await page().getByLabel('First name').fill('Amina');
    await page().getByLabel('Last name').fill('Wekesa');
    await page().getByRole('button', { name: 'Save customer' }).click();
    await page().getByText('Email is required').waitFor();
    await page()
      .getByRole('textbox', { name: /^Email/ })
      .fill('Amina.Wekesa@Duka.co.ke');
    await page().getByLabel('KRA PIN (e.g. P051234567X)').fill('p05123456x');
    await page().getByRole('button', { name: 'Save customer' }).click();
    await page().getByText('KRA PIN looks wrong - expected e.g. P051234567X').waitFor();
    await page().getByLabel('KRA PIN (e.g. P051234567X)').fill('p051234567x');
    await shot('new-customer');
    await page().getByRole('button', { name: 'Save customer' }).click();

    await page().getByText('Customer saved offline', { exact: true }).waitFor();
    await until('the customer list', async () => new URL(page().url()).pathname === '/customers');
    await page().getByText('Amina Wekesa', { exact: true }).waitFor();
    const asServer = async () => {
      const answer = await backend.api('GET', '/buyers?limit=200&search=amina', {
        token: await token(),
      });
      return (answer.body?.customers ?? []).find(
        (customer) => customer.email === 'amina.wekesa@duka.co.ke',
      );
    };
    assert.equal(await asServer(), undefined, 'nothing reached the backend while offline');

    await page()
      .getByRole('switch', { name: /Offline mode/ })
      .click();
    const synced = await until('the customer on the backend', asServer);
    assert.equal(synced.kra_pin, 'P051234567X');
    assert.equal(synced.last_name, 'Wekesa');
  });

  it('edits a customer contact on the detail screen', async () => {
    await signIn({ path: '/customers' });
    await page().getByLabel('Search customers').fill('otieno');
    await page().getByText('Otieno Ochieng', { exact: true }).first().click();
    await page().getByRole('heading', { name: 'Otieno Ochieng' }).waitFor();
    await shot('customer-detail');

    await page().getByRole('button', { name: 'Edit', exact: true }).click();
    await page().getByLabel('Phone').fill('+254 722 000 111');
    await page().getByLabel('KRA PIN (e.g. P051234567X)').fill('a123456789z');
    await page().getByRole('button', { name: 'Save', exact: true }).click();
    await page().getByText('A123456789Z').waitFor();

    const id = new URL(page().url()).pathname.split('/').pop();
    const answer = await backend.api('GET', `/buyers/${id}`, { token: await token() });
    const saved = answer.body.customer ?? answer.body.buyer ?? answer.body;
    assert.equal(saved.phone, '+254 722 000 111');
    assert.equal(saved.kra_pin, 'A123456789Z');
  });

  it('shows the customer screens on a phone', async () => {
    await signIn({ path: '/customers', width: 390, height: 844 });
    await page().getByRole('list', { name: 'Customers' }).waitFor();
    await shot('customers');
    // The list only renders the rows in view; the search brings this one up.
    await page().getByLabel('Search customers').fill('wanjiru');
    await page().getByText('Wanjiru Kamau', { exact: true }).first().click();
    await page().getByRole('heading', { name: 'Wanjiru Kamau' }).waitFor();
    await shot('customer-detail');
    await page().goto(new URL('/customers/new', consoleUrl()).href);
    await page().getByRole('heading', { name: 'New customer' }).waitFor();
    await shot('new-customer');
  });
});
