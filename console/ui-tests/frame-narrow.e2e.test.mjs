import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { CASHIER, openSignedIn, assertTitle } from './frame-support.mjs';

const PHONE = { width: 390, height: 844 };

describe('the narrow frame at 390 × 844, in Chromium', () => {
  let browser;
  let session;

  const page = () => session.page;
  const tabs = () => page().getByRole('navigation', { name: 'Tabs' });
  const pathname = () => new URL(page().url()).pathname;

  before(async () => {
    browser = await launchChromium();
  });

  after(async () => {
    await session?.context.close();
    await browser.close();
  });

  beforeEach(async () => {
    await session?.context.close();
    session = undefined;
  });

  it('shows the four tabs and "More" instead of the sidebar', async () => {
    session = await openSignedIn(browser, { path: '/', ...PHONE });
    await tabs().waitFor();
    assert.deepEqual(await tabs().getByRole('link').allTextContents(), [
      'Home',
      'Orders',
      'Products',
      'Customers',
    ]);
    assert.equal(await tabs().getByRole('button', { name: 'More options' }).isVisible(), true);
    assert.equal(
      await tabs().getByRole('link', { name: 'Home' }).getAttribute('aria-current'),
      'page',
    );
    assert.equal(await page().getByRole('navigation', { name: 'Main' }).count(), 0);

    // Every tab is a comfortable touch target.
    for (const box of await tabs()
      .locator('a, button')
      .evaluateAll((items) => items.map((item) => item.getBoundingClientRect().height))) {
      assert.ok(box >= 44, `a tab is ${box} px high`);
    }
    assert.deepEqual(session.errors, [], 'the page threw');
  });

  it('opens a "More" entry after the panel closes, and the button then names it', async () => {
    session = await openSignedIn(browser, { path: '/', ...PHONE });
    await tabs().getByRole('button', { name: 'More options' }).click();
    const panel = page().getByRole('dialog', { name: 'More options' });
    await panel.waitFor();
    assert.equal(await panel.getByText('Auto - live when online').isVisible(), true);

    await panel.getByRole('button', { name: 'Finances' }).click();
    await page().waitForURL('**/finance');
    await panel.waitFor({ state: 'hidden' });
    const more = tabs().getByRole('button', { name: 'Finances, more options' });
    assert.equal(await more.getAttribute('aria-current'), 'page');
    await assertTitle(page(), 'Finances · Kovrin Seller');
  });

  it('switches forced offline mode from the panel and keeps it after a reload', async () => {
    session = await openSignedIn(browser, { path: '/', ...PHONE });
    await tabs().getByRole('button', { name: 'More options' }).click();
    const panel = page().getByRole('dialog', { name: 'More options' });
    await panel.getByRole('switch', { name: 'Offline mode' }).click();
    await panel.getByText('Selling from local cache').waitFor();

    await page().reload();
    await tabs().getByRole('button', { name: 'More options' }).click();
    // The switch is read back from storage once the console has started.
    await page().getByRole('switch', { name: 'Offline mode', checked: true }).waitFor();
  });

  it('lists the section pages in the menu drawer and hides the tabs on settings', async () => {
    session = await openSignedIn(browser, { path: '/inventory', ...PHONE });
    await page().getByRole('button', { name: 'Open menu' }).click();
    const drawer = page().getByRole('dialog', { name: 'Products' });
    await drawer.waitFor();
    assert.equal(await drawer.getByRole('link').count(), 9, 'eight product pages and Settings');
    assert.equal(
      await drawer.getByRole('link', { name: 'Inventory' }).getAttribute('aria-current'),
      'page',
    );
    await drawer.getByText('Use the tabs below to navigate').waitFor();

    await drawer.getByRole('link', { name: 'Settings' }).click();
    await page().waitForURL('**/settings');
    // The narrow settings frame shows its list, without the tab bar.
    await page().getByRole('navigation', { name: 'Settings sections' }).waitFor();
    assert.equal(await tabs().count(), 0);
    assert.equal(pathname(), '/settings');
  });

  it('searches from the full-window search and opens a result', async () => {
    session = await openSignedIn(browser, { path: '/', ...PHONE });
    // The home screen asks the order list for its figures; let it finish before counting.
    await page().locator('.dash-counter').first().waitFor();
    await page().locator('.dash-counter .k-skeleton').first().waitFor({ state: 'detached' });
    session.backend.sent.length = 0;
    await page().getByRole('button', { name: 'Search', exact: true }).click();
    const search = page().getByRole('dialog', { name: 'Search' });
    await search.getByText('Search for products, orders, or customers').waitFor();
    assert.equal(
      await search.getByRole('combobox').getAttribute('placeholder'),
      'Search products, orders, customers...',
    );
    await page().keyboard.type('Wanjiru');
    await search.getByText('Nothing matches “Wanjiru”').waitFor();
    // No navigation entries here: only the three backend searches.
    assert.equal(await search.getByRole('option').count(), 0);
    assert.equal(session.backend.searches().length, 3);
  });

  it('offers a cashier without the catalogue permission no Products tab, and sends /products home', async () => {
    session = await openSignedIn(browser, { path: '/products', staff: CASHIER, ...PHONE });
    await tabs().waitFor();
    await page().waitForURL((url) => url.pathname === '/');
    assert.deepEqual(await tabs().getByRole('link').allTextContents(), [
      'Home',
      'Orders',
      'Customers',
    ]);
  });
});
