// The order printer and the template editor in Chromium against a real kovrin-backend:
// select orders and preview them, then customise the invoice template, watch the live
// preview follow an edit, save, and find the edit kept after a reload.
// With KOVRIN_SCREENSHOT_DIR set, the screens are also shot at 1280x800 and 390x844.
/* global localStorage, window -- init scripts run in the browser */
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import process from 'node:process';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openLiveConsole } from './browser.mjs';
import { startLiveBackend } from './live-backend.mjs';

const PASSWORD = 'Duka#2025-print';
const WAIT = { timeout: 20_000 };
const SHOTS = process.env.KOVRIN_SCREENSHOT_DIR;

/** A store with a product and three till sales, made over HTTP as another till would. */
async function shopWithOrders(backend) {
  const { token, seller } = await backend.registerSeller({
    email: 'printer@duka.co.ke',
    password: PASSWORD,
    storeName: 'Duka la Chapa',
  });
  const product = await backend.api('POST', '/products', {
    token,
    body: { title: 'Unga 2kg', price: 180, status: 'active' },
  });
  assert.equal(product.status, 201, JSON.stringify(product.body));
  const productId = product.body.product?._id ?? product.body._id;
  for (let sale = 1; sale <= 3; sale += 1) {
    const sold = await backend.api('POST', '/sellers/me/pos/sale', {
      token,
      body: { items: [{ product_id: productId, quantity: sale }], payment_method: 'cash' },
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
    session = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/login', ...size });
    await session.context.addInitScript(
      ({ token, seller }) => {
        // Document previews run in sandboxed frames, which have no storage.
        if (window.self !== window.top) return;
        localStorage.setItem('auth_token', token);
        localStorage.setItem('seller_data', JSON.stringify(seller));
      },
      { token: shop.token, seller: shop.seller },
    );
    await session.page.goto(new URL(path, session.page.url()).href);
    return session.page;
  };

  const shoot = async (page, name) => {
    if (SHOTS === undefined || SHOTS === '') return;
    await mkdir(SHOTS, { recursive: true });
    // The frame's payout reminder would cover the screen under review.
    const later = page.getByRole('button', { name: 'Later', exact: true });
    if (await later.isVisible()) await later.click();
    // Let the preview frame fit its sheet before the shot.
    await page.waitForTimeout(1500);
    await page.screenshot({ path: join(SHOTS, `${name}.png`) });
  };

  before(async () => {
    backend = await startLiveBackend({ consoleOrigin: new URL(consoleUrl()).origin });
    browser = await launchChromium();
    shop = await shopWithOrders(backend);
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
    await page.getByText('2 / 50').waitFor(WAIT);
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
    await shoot(page, 'order-printer-desktop');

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
    await shoot(page, 'template-list-desktop');
    await page.getByRole('button', { name: 'Customize Invoice' }).click();
    await page.waitForURL(/\/tools\/order-printer\/templates\/[0-9a-f]+$/, WAIT);
    const templateId = new URL(page.url()).pathname.split('/').at(-1);
    const toolbar = page.getByRole('toolbar', { name: 'Template' });
    await toolbar.getByLabel('Template name').waitFor(WAIT);
    assert.equal(await toolbar.getByLabel('Template name').inputValue(), 'Invoice');
    await toolbar.getByRole('button', { name: 'Saved' }).waitFor(WAIT);

    const live = page.frameLocator('iframe[title="Invoice live preview"]');
    await live.getByText('Invoice', { exact: true }).first().waitFor(WAIT);
    await shoot(page, 'template-editor-desktop');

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

  it('shows the screens at the phone width', { skip: SHOTS === undefined }, async () => {
    const phone = { width: 390, height: 844 };
    let page = await open('/tools/order-printer', phone);
    const rows = page.getByRole('list', { name: 'Orders' }).getByRole('checkbox');
    await rows.nth(0).waitFor(WAIT);
    await rows.nth(0).click();
    await shoot(page, 'order-printer-phone');
    await session.context.close();

    page = await open('/tools/order-printer/templates', phone);
    await page.getByRole('heading', { name: 'Print templates' }).waitFor(WAIT);
    await shoot(page, 'template-list-phone');
    await page.getByRole('button', { name: 'Customize Invoice' }).click();
    await page.getByRole('toolbar', { name: 'Template' }).waitFor(WAIT);
    await shoot(page, 'template-editor-phone');
    await session.context.close();

    page = await open('/tools/order-printer/templates/new?base=receipt', phone);
    await page.getByRole('heading', { name: 'New print template' }).waitFor(WAIT);
    await shoot(page, 'new-template-phone');
  });
});
