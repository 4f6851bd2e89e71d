// The product list and the customer screens in Chromium against the real backend's demo
// shop: search and filter over the demo catalogue, a customer added while offline that
// syncs once back online, and a contact edit.
/* global localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openLiveConsole } from './browser.mjs';
import {
  DESKTOP,
  PHONE,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  shoot,
  signInOnScreen,
  startLiveBackend,
  until,
} from './live-backend.mjs';

describe('products and customers against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let session;
  const page = () => session.page;
  const token = () => page().evaluate(() => localStorage.getItem('auth_token'));
  const storedSeller = () =>
    page().evaluate(() => JSON.parse(localStorage.getItem('seller_data') ?? 'null'));

  /** Opens `path` signed in as the demo owner through the screens (password, then code). */
  const signIn = async ({ path, ...size }) => {
    session = await openLiveConsole(browser, {
      apiBase: backend.apiBase,
      path: '/login',
      ...DESKTOP,
      ...size,
    });
    await signInOnScreen(page(), backend);
    await page().goto(new URL(path, consoleUrl()).href);
    // The demo owner has no payout number yet: the frame asks, and "Later" puts it off.
    await dismissPayoutPrompt(page(), await storedSeller());
  };

  const shot = (name) => shoot(page(), name);

  /** The product titles in the rows on screen. */
  const productRows = () =>
    page()
      .getByRole('grid', { name: 'Products' })
      .locator('[role="row"][aria-rowindex]:not([aria-rowindex="1"])')
      .allInnerTexts();

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
  });

  afterEach(async () => {
    const closing = session;
    session = undefined;
    await closePages([closing]);
  });

  after(() => closeAll(browser, backend));

  it('lists the demo products, narrows them by search and filters by status', async () => {
    await signIn({ path: '/products' });
    await page().getByText('Total products').waitFor();
    await until('the first page of products', async () => (await productRows()).length > 0);
    await shot('products');
    // The quick search looks through loaded rows only: load every page first.
    const more = page().getByRole('button', { name: /^Load more/ });
    // Every page is in once the button has gone. Each look presses it while it shows: a
    // press while the next page is loading is ignored by the list, and one that finds the
    // button gone (the last page came in) is looked at again.
    await until(
      'every page of products',
      async () => {
        if (!(await more.isVisible())) return true;
        await more.click({ timeout: 5_000 }).catch(() => {});
        return false;
      },
      60_000,
    );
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
    await signIn({ path: '/products', ...PHONE });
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
    await signIn({ path: '/customers', ...PHONE });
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
