// The order printer and the template editor in Chromium against a real kovrin-backend:
// select orders and preview them, then customise the invoice template, watch the live
// preview follow an edit, save, and find the edit kept after a reload.
// With KOVRIN_SCREENSHOT_DIR set, the screens are also shot at 1280x800 and 390x844.
/* global document -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import process from 'node:process';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  PHONE,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  shoot,
  startLiveBackend,
} from './live-backend.mjs';

const PASSWORD = 'Duka#2025-print';
const WAIT = { timeout: 20_000 };
const SHOTS = process.env.KOVRIN_SCREENSHOT_DIR;

/** A store with a product and `sales` till sales, made over HTTP as another till would. */
async function shopWithOrders(backend, sales = 3, email = 'printer@duka.co.ke') {
  const { token, seller } = await backend.registerSeller({
    email,
    password: PASSWORD,
    storeName: 'Duka la Chapa',
  });
  const product = await backend.api('POST', '/products', {
    token,
    body: { title: 'Unga 2kg', price: 180, status: 'active' },
  });
  assert.equal(product.status, 201, JSON.stringify(product.body));
  const productId = product.body.product?._id ?? product.body._id;
  for (let sale = 1; sale <= sales; sale += 1) {
    const sold = await backend.api('POST', '/sellers/me/pos/sale', {
      token,
      body: {
        items: [{ product_id: productId, quantity: 1 + (sale % 5) }],
        payment_method: 'cash',
      },
    });
    assert.equal(sold.status, 201, JSON.stringify(sold.body));
  }
  return { token, seller };
}

describe('the order printer against the real local backend, in Chromium', () => {
  let browser;
  let backend;
  let shop;
  let session;

  /** A console page signed in as the shop (the session stored as a restart finds it). */
  const open = async (path, size = {}) => {
    session = await openSignedIn(browser, backend, shop, { path, ...size });
    return session.page;
  };

  const shot = async (page, name) => {
    if (SHOTS === undefined || SHOTS === '') return;
    // The frame's payout reminder would cover the screen under review.
    const later = page.getByRole('button', { name: 'Later', exact: true });
    if (await later.isVisible()) await dismissPayoutPrompt(page, shop.seller);
    // Let the preview frame fit its sheet before the shot.
    await page.waitForTimeout(1500);
    await shoot(page, name);
  };

  before(async () => {
    backend = await startLiveBackend();
    browser = await launchChromium();
    shop = await shopWithOrders(backend);
  });

  afterEach(async () => {
    const closing = session;
    session = undefined;
    await closePages([closing]);
  });

  after(() => closeAll(browser, backend));

  it('selects orders, previews them and keeps a template edit made in the editor', async () => {
    const page = await open('/tools/order-printer');
    await page.getByRole('heading', { name: 'Order printer' }).waitFor(WAIT);
    const rows = page.getByRole('list', { name: 'Orders' }).getByRole('checkbox');
    await rows.nth(2).waitFor(WAIT);
    assert.equal(await rows.count(), 3);
    const print = page.getByRole('button', { name: 'Select orders to print' });
    assert.equal(await print.isDisabled(), true);
    await page.getByText('Select an order to preview the invoice template.').waitFor(WAIT);

    await rows.nth(0).click();
    await rows.nth(2).click();
    await page.getByText('2 of 3 selected').waitFor(WAIT);
    await page.getByRole('button', { name: 'Print 2 invoices' }).waitFor(WAIT);

    // The preview is the first selected order as an invoice.
    const listed = await backend.api('GET', '/orders?page=1&limit=50', { token: shop.token });
    assert.equal(listed.body.total_pages, 1);
    const firstShown = await page
      .getByRole('list', { name: 'Orders' })
      .getByRole('listitem')
      .first()
      .innerText();
    const previewed = listed.body.orders.find((order) =>
      firstShown.includes(String(order.order_number)),
    );
    assert.ok(previewed, `no listed order matches the first row "${firstShown}"`);
    await page.getByText(`Order ${previewed.order_number}`).waitFor(WAIT);
    const preview = page.frameLocator('iframe[title="Invoice preview"]');
    await preview.getByText(String(previewed.order_number), { exact: true }).first().waitFor(WAIT);
    await shot(page, 'order-printer');

    // Another type previews the same order in its own layout.
    await page.getByRole('button', { name: 'Delivery manifest', exact: true }).click();
    await page.getByRole('button', { name: 'Print 2 delivery manifests' }).waitFor(WAIT);
    await page
      .frameLocator('iframe[title="Delivery manifest preview"]')
      .getByText(String(previewed.order_number), { exact: true })
      .first()
      .waitFor(WAIT);

    // Customising the invoice makes a template from the built-in layout and opens it.
    await page.getByRole('button', { name: 'Manage templates' }).click();
    await page.getByRole('heading', { name: 'Print templates' }).waitFor(WAIT);
    await shot(page, 'template-list');
    await page.getByRole('button', { name: 'Customize Invoice' }).click();
    await page.waitForURL(/\/tools\/order-printer\/templates\/[0-9a-f]+$/, WAIT);
    const templateId = new URL(page.url()).pathname.split('/').at(-1);
    const toolbar = page.getByRole('toolbar', { name: 'Template' });
    await toolbar.getByLabel('Template name').waitFor(WAIT);
    assert.equal(await toolbar.getByLabel('Template name').inputValue(), 'Invoice');
    await toolbar.getByRole('button', { name: 'Saved' }).waitFor(WAIT);

    const live = page.frameLocator('iframe[title="Invoice live preview"]');
    await live.getByText('Invoice', { exact: true }).first().waitFor(WAIT);
    await shot(page, 'template-editor');

    await page.getByRole('button', { name: 'Header', exact: true }).click();
    await page.getByLabel('Document title').fill('Tax invoice');
    await live.getByText('Tax invoice', { exact: true }).waitFor(WAIT);
    await toolbar.getByRole('button', { name: 'Save', exact: true }).click();
    await toolbar.getByRole('button', { name: 'Saved' }).waitFor(WAIT);

    const stored = await backend.api('GET', `/sellers/me/print-templates/${templateId}`, {
      token: shop.token,
    });
    assert.equal(stored.body.settings.header.document_title, 'Tax invoice');

    await page.reload();
    await page.getByRole('button', { name: 'Header', exact: true }).click();
    await page.getByLabel('Document title').waitFor(WAIT);
    assert.equal(await page.getByLabel('Document title').inputValue(), 'Tax invoice');
    await live.getByText('Tax invoice', { exact: true }).waitFor(WAIT);
  });

  it('renders the documents it prints without asking any outside service', async () => {
    const page = await open('/tools/order-printer');
    const outside = [];
    page.on('request', (request) => {
      const { hostname } = new URL(request.url());
      if (!['127.0.0.1', 'localhost'].includes(hostname) && !request.url().startsWith('data:')) {
        outside.push(request.url());
      }
    });
    const rows = page.getByRole('list', { name: 'Orders' }).getByRole('checkbox');
    await rows.first().waitFor(WAIT);
    await rows.first().click();
    for (const type of ['Invoice', 'Packing slip', 'Receipt']) {
      await page.getByRole('button', { name: type, exact: true }).click();
      const preview = page.frameLocator(`iframe[title="${type} preview"]`);
      await preview.locator('.sheet').first().waitFor(WAIT);
      await preview.locator('body').evaluate(() => document.fonts.ready);
    }
    // The till stored the method as "cash"; the paid sale's receipt names it for people.
    const receipt = page.frameLocator('iframe[title="Receipt preview"]');
    await receipt.getByText('Paid via Cash', { exact: true }).waitFor(WAIT);
    assert.deepEqual(outside, [], 'a printed document asked for something outside the program');
  });

  it('selects and deselects the page shown, up to 50 orders, and says how many of how many', async () => {
    // Six pages of ten, and more orders than one print job takes.
    const busy = await shopWithOrders(backend, 55, 'busy-printer@duka.co.ke');
    session = await openSignedIn(browser, backend, busy, { path: '/tools/order-printer' });
    const { page } = session;
    await page.getByText('0 of 55 selected').waitFor(WAIT);
    const rows = page.getByRole('list', { name: 'Orders' }).getByRole('checkbox');
    const checked = async () =>
      (
        await rows.evaluateAll((boxes) => boxes.map((box) => box.getAttribute('aria-checked')))
      ).filter((state) => state === 'true').length;
    const selectVisible = page.getByRole('button', { name: 'Select all visible' });
    const deselectVisible = page.getByRole('button', { name: 'Deselect all visible' });
    const next = page.getByRole('button', { name: 'Next page' });
    await page.getByText('Select an order to preview the invoice template.').waitFor(WAIT);
    await page.getByRole('button', { name: 'Packing slip', exact: true }).click();
    await page.getByText('Select an order to preview the packing slip template.').waitFor(WAIT);

    // One press selects the ten rows on screen, and the next one takes them back.
    await selectVisible.click();
    await page.getByText('10 of 55 selected').waitFor(WAIT);
    assert.equal(await checked(), 10);
    await deselectVisible.click();
    await page.getByText('0 of 55 selected').waitFor(WAIT);
    assert.equal(await checked(), 0);
    await selectVisible.waitFor(WAIT);

    // Five pages fill the print job; the sixth has no room left, so there is nothing to add.
    for (let shown = 1; shown <= 5; shown += 1) {
      await page.getByText(`${shown} / 6`, { exact: true }).waitFor(WAIT);
      await selectVisible.click();
      await page.getByText(`${shown * 10} of 55 selected`).waitFor(WAIT);
      await deselectVisible.waitFor(WAIT);
      await next.click();
    }
    await page.getByText('6 / 6', { exact: true }).waitFor(WAIT);
    assert.equal(await selectVisible.isDisabled(), true);
    assert.equal(await checked(), 0);
    await page.getByRole('button', { name: 'Print 50 packing slips' }).waitFor(WAIT);

    // Back on a full page, its ten come off and the others stay.
    await page.getByRole('button', { name: 'Previous page' }).click();
    await page.getByText('5 / 6', { exact: true }).waitFor(WAIT);
    await deselectVisible.click();
    await page.getByText('40 of 55 selected').waitFor(WAIT);
    assert.equal(await checked(), 0);
  });

  it('shows the screens at the phone width', { skip: SHOTS === undefined }, async () => {
    let page = await open('/tools/order-printer', PHONE);
    const rows = page.getByRole('list', { name: 'Orders' }).getByRole('checkbox');
    await rows.nth(0).waitFor(WAIT);
    await rows.nth(0).click();
    await shot(page, 'order-printer');
    await session.context.close();

    page = await open('/tools/order-printer/templates', PHONE);
    await page.getByRole('heading', { name: 'Print templates' }).waitFor(WAIT);
    await shot(page, 'template-list');
    await page.getByRole('button', { name: 'Customize Invoice' }).click();
    await page.getByRole('toolbar', { name: 'Template' }).waitFor(WAIT);
    await shot(page, 'template-editor');
    await session.context.close();

    page = await open('/tools/order-printer/templates/new?base=receipt', PHONE);
    await page.getByRole('heading', { name: 'New print template' }).waitFor(WAIT);
    await shot(page, 'new-template');
  });
});
