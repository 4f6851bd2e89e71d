/* global localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { CASHIER, OWNER, openSignedIn, assertTitle } from './frame-support.mjs';

describe('the wide frame at 1280 × 800, in Chromium', () => {
  let browser;
  let session;

  const page = () => session.page;
  const sidebar = () => page().getByRole('navigation', { name: 'Main' });
  const pathname = () => new URL(page().url()).pathname;
  const current = () => sidebar().locator('[aria-current="page"]').allTextContents();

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

  it('marks the current item, opens its sub-items and follows them', async () => {
    session = await openSignedIn(browser, { path: '/drafts' });
    await sidebar().waitFor();
    assert.deepEqual(await current(), ['Drafts']);
    // The Orders item shows its pages while one of them is open.
    assert.equal(
      await sidebar().getByRole('link', { name: 'Orders' }).getAttribute('aria-expanded'),
      'true',
    );

    await sidebar().getByRole('link', { name: 'Products' }).click();
    await page().waitForURL('**/products');
    await sidebar().getByRole('link', { name: 'Price lists' }).click();
    await page().waitForURL('**/price-lists');
    await page().getByRole('heading', { name: 'Price lists', level: 1 }).waitFor();
    assert.deepEqual(await current(), ['Price lists']);
    await assertTitle(page(), 'Price lists · Kovrin Seller');
    assert.deepEqual(session.errors, [], 'the page threw');
  });

  it('hides the tabs a cashier may not open, in the sidebar and in the settings list', async () => {
    session = await openSignedIn(browser, { path: '/settings', staff: CASHIER });
    await sidebar().waitFor();
    const items = await sidebar().getByRole('link').allTextContents();
    assert.ok(items.includes('Orders') && items.includes('Customers'));
    assert.ok(!items.includes('Products'), 'Products is offered without manage_inventory');

    // None of the cashier's sections has its screen yet: the list, and a plain statement
    // instead of a section that only says it is coming.
    await page().getByText('No settings are open to you yet.').waitFor();
    assert.equal(new URL(page().url()).pathname, '/settings');
    const sections = page().getByRole('navigation', { name: 'Settings sections' });
    // The address moves first; the list is drawn when the settings frame renders.
    await sections.getByRole('link', { name: 'My Account' }).waitFor();
    assert.deepEqual(await sections.getByRole('link').allTextContents(), [
      'Customers',
      'My Account',
    ]);
    await page().goto(new URL('/settings/general', page().url()).href);
    await page().waitForURL((url) => url.pathname === '/settings');
    assert.equal(await page().getByText('Coming soon').count(), 0);
  });

  it('opens the owner’s settings on the first section that has a screen, with the store and its address', async () => {
    session = await openSignedIn(browser, { path: '/settings' });
    await page().waitForURL('**/settings/notifications');
    const list = page().getByRole('complementary', { name: 'Settings' });
    await list.getByText('duka-la-amina.kovrin.shop').waitFor();
    assert.equal(await list.getByRole('link').count(), 15);
    await list.getByText('Kovrin Seller v1.0.0').waitFor();
  });

  it('pins a tool from the tools page into the sidebar, and keeps it on this device', async () => {
    session = await openSignedIn(browser, { path: '/tools' });
    await page().getByRole('heading', { name: 'Everything you need in one place' }).waitFor();
    await page().getByRole('button', { name: 'Pin Invoices' }).click();
    await sidebar().getByRole('link', { name: 'Invoices' }).waitFor();
    assert.equal(
      await page().evaluate(() => localStorage.getItem('pinned_tools')),
      '["order-printer","invoices"]',
    );

    await page().getByRole('searchbox').fill('qr');
    assert.deepEqual(await page().getByRole('heading', { level: 2 }).allTextContents(), [
      'QR code generator',
    ]);
    await page().getByRole('searchbox').fill('nothing here');
    await page().getByText('No tools found').waitFor();

    await page().reload();
    await sidebar().getByRole('link', { name: 'Invoices' }).click();
    await page().waitForURL('**/tools/invoices');
    await page().getByRole('heading', { name: 'Invoices', level: 1 }).waitFor();
    assert.deepEqual(await current(), ['Invoices']);
  });

  it('keeps a kiosk on the till whatever path is opened', async () => {
    session = await openSignedIn(browser, { path: '/login' });
    await page().evaluate(() => {
      localStorage.setItem('kiosk_active', '1');
      localStorage.setItem('kiosk_exit_pin', 'salt:digest');
    });
    await page().goto(new URL('/orders', page().url()).href);
    await page().waitForURL((url) => url.pathname === '/pos');
    assert.equal(pathname(), '/pos');
  });

  it('leaves the payout prompt out while its payout screen is still to come', async () => {
    const seller = { ...OWNER, mpesa_phone: '' };
    session = await openSignedIn(browser, { path: '/', seller });
    // Looked for once the dashboard is drawn, where the prompt would show.
    await page().locator('.dash-header__title').first().waitFor();
    const prompt = page().getByRole('dialog', { name: 'Set up your M-Pesa payouts' });
    assert.equal(await prompt.count(), 0, 'the prompt leads to a placeholder');
    // Nor is the backend asked for payout settings that decide nothing.
    assert.deepEqual(
      session.backend.sent.filter(({ path }) => path === '/sellers/me/payout-settings'),
      [],
    );
  });

  it('signs out from the store menu after the question', async () => {
    session = await openSignedIn(browser, { path: '/' });
    await page().getByRole('button', { name: 'Store: Duka la Amina' }).click();
    await page().getByRole('menuitem', { name: 'Log out' }).click();
    const question = page().getByRole('alertdialog', { name: 'Log out' });
    await question.getByText('Are you sure you want to log out?').waitFor();
    await question.getByRole('button', { name: 'Log out' }).click();
    await page().waitForURL('**/login');
    assert.equal(await page().evaluate(() => localStorage.getItem('auth_token')), null);
  });
});
