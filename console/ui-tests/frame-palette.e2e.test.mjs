import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { URL } from 'node:url';
import { focused, launchChromium } from './browser.mjs';
import { frameBackend, openSignedIn, assertTitle } from './frame-support.mjs';

const SEARCH_PATHS = ['/api/v1/products/me', '/api/v1/orders', '/api/v1/buyers'];

describe('the command palette, in Chromium', () => {
  let browser;
  let session;
  let searchUrls;

  const page = () => session.page;
  const palette = () => page().getByRole('dialog', { name: 'Command palette' });
  const field = () => palette().getByRole('combobox');

  before(async () => {
    browser = await launchChromium();
  });

  after(async () => {
    await session?.context.close();
    await browser.close();
  });

  beforeEach(async () => {
    await session?.context.close();
    const backend = frameBackend({
      lists: {
        products: {
          products: [{ _id: 'p1', title: 'Unga wa Ugali 2kg', status: 'active', price: 210 }],
        },
        orders: { orders: [{ _id: 'o1', order_number: 'KV-1042', status: 'paid' }] },
        buyers: { buyers: [] },
      },
    });
    // The tools page asks the backend for nothing, so every search seen is the palette's.
    session = await openSignedIn(browser, { path: '/tools', backend });
    searchUrls = [];
    page().on('request', (request) => {
      const url = new URL(request.url());
      if (SEARCH_PATHS.includes(url.pathname)) searchUrls.push(url.pathname + url.search);
    });
    await page().getByRole('navigation', { name: 'Main' }).waitFor();
  });

  it('opens on Ctrl+K with the field focused, closes on a second Ctrl+K and on Escape', async () => {
    await page().keyboard.press('Control+k');
    await palette().waitFor();
    assert.equal((await focused(page())).label, 'Search or jump to…');
    assert.equal(await palette().getByRole('group', { name: 'Jump to' }).isVisible(), true);

    await page().keyboard.press('Control+k');
    await palette().waitFor({ state: 'hidden' });

    await page()
      .getByRole('button', { name: /Search or jump to/ })
      .click();
    await palette().waitFor();
    await page().keyboard.press('Escape');
    await palette().waitFor({ state: 'hidden' });
    // Focus goes back to the search field that opened it.
    assert.match((await focused(page())).text, /Search or jump to/);
    assert.deepEqual(session.errors, [], 'the page threw');
  });

  it('filters on one character without asking the backend, and opens an entry with Enter', async () => {
    await page().keyboard.press('Control+k');
    await field().waitFor();
    await page().keyboard.type('j');
    await palette().getByRole('option').first().waitFor({ state: 'detached' });
    // Longer than the pause after which a search would start.
    await page().waitForTimeout(600);
    assert.deepEqual(searchUrls, [], 'a one-character query reached the backend');

    await page().keyboard.press('Backspace');
    await page().keyboard.type('recover');
    const first = palette().getByRole('option').first();
    await first.getByText('Abandoned checkouts').waitFor();
    await page().keyboard.press('Enter');

    await page().waitForURL('**/abandoned-checkouts');
    await palette().waitFor({ state: 'hidden' });
    await assertTitle(page(), 'Abandoned checkouts · Kovrin Seller');
  });

  it('searches the backend for two characters or more and opens a product with the arrows', async () => {
    await page().keyboard.press('Control+k');
    await field().waitFor();
    await page().keyboard.type('unga');

    const products = palette().getByRole('group', { name: 'Products' });
    await products.getByRole('option', { name: /Unga wa Ugali 2kg/ }).waitFor();
    assert.match(await products.textContent(), /active · Ksh\s210/);
    // The order list is fetched whole and filtered here: KV-1042 does not contain "unga".
    assert.equal(await palette().getByRole('group', { name: 'Orders' }).count(), 0);
    assert.deepEqual(searchUrls.sort(), [
      '/api/v1/buyers?search=unga&limit=5',
      '/api/v1/orders?limit=50',
      '/api/v1/products/me?search=unga&limit=5',
    ]);

    // No navigation entry holds "unga", so the product is the first and only option.
    await page().keyboard.press('ArrowDown');
    await page().keyboard.press('ArrowUp');
    await page().keyboard.press('Enter');
    await page().waitForURL('**/product/p1');
    await assertTitle(page(), 'Product · Kovrin Seller');
  });

  it('says when a query finds nothing anywhere', async () => {
    // A backend whose searches all come back empty.
    await session.context.close();
    session = await openSignedIn(browser, { path: '/tools', backend: frameBackend() });
    await page().getByRole('navigation', { name: 'Main' }).waitFor();
    await page().keyboard.press('Control+k');
    await field().waitFor();
    await page().keyboard.type('zzzq');
    await palette().getByText('Nothing matches “zzzq”').waitFor();
    assert.equal(await palette().getByRole('option').count(), 0);
  });
});
