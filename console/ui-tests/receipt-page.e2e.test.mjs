// The public receipt page in Chromium: a cash sale at the till against a real
// kovrin-backend seeded with the demo shop; the completed sale's "Copy receipt link" gives
// the link, which opens without signing in on a phone-sized page showing the sale's line,
// total and "pending"; once the backend has fiscalised the sale the same link shows the
// CU number and the verification link, which leads to the verification page.
//
// eTIMS is switched to fail for the first submission, so the page is seen pending for
// certain; the backend's own retry fiscalises the sale after the switch is put back.
/* global document, getComputedStyle, navigator, KeyboardEvent, window -- page callbacks */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { DEMO_OWNER, PHONE, requestJson, startLiveBackend, until } from './live-backend.mjs';
import { closeTill, demoProducts, openTill, scannableProduct, tillMoney } from './till-support.mjs';

/** Money as the receipt page shows it: "KES 1,250.00". */
function receiptMoney(shillings) {
  const format = new Intl.NumberFormat('en-KE', {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  });
  return `KES ${format.format(shillings)}`;
}

describe("the receipt page behind a sale's receipt link", () => {
  let browser;
  let backend;
  let opened;
  let token;
  let product;
  let phone;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');

  /** A scanner's burst played inside the page in one go (see pos-sale.e2e.test.mjs). */
  const scan = (code) =>
    page().evaluate((keys) => {
      for (const key of [...keys, 'Enter']) {
        document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      }
    }, code);

  const setEtims = async (outcome) => {
    const answer = await requestJson(`${backend.origin}/dev/switches`, {
      method: 'POST',
      body: { etims: outcome },
    });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price > 0);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
    opened = await openTill(browser, backend, session);
    await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: new URL(page().url()).origin,
    });
    // The buyer's phone: no session, loopback only.
    phone = await browser.newContext({ viewport: PHONE, reducedMotion: 'reduce' });
    await phone.route('**/*', (route) =>
      new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort(),
    );
  });

  after(async () => {
    await phone?.close();
    await closeTill(opened, browser, backend);
  });

  it('shows the sale pending, then its CU number and verification link', async () => {
    await setEtims('fail');

    await scan(product.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    await scan(product.barcode);
    await until('quantity 2', async () =>
      (await cartLines().first().innerText()).includes(`${tillMoney(product.price)} × 2`),
    );
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    const total = Math.round(product.price * 2 * 100) / 100;
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    await sheet().getByRole('button', { name: 'Exact' }).click();
    await sheet()
      .getByRole('button', { name: `Confirm cash · ${tillMoney(total)}` })
      .click();
    await sheet().getByRole('button', { name: 'Copy receipt link' }).click();
    await sheet().getByRole('button', { name: 'Link copied' }).waitFor();
    const link = await page().evaluate(() => navigator.clipboard.readText());
    assert.ok(link.startsWith(`${backend.origin}/r/`), `the link leads to the backend: ${link}`);
    const clientUuid = link.slice(`${backend.origin}/r/`.length);

    // Until the till's push arrives the backend knows no such sale; then the page is there.
    const receipt = await phone.newPage();
    const errors = [];
    receipt.on('pageerror', (error) => errors.push(error));
    const answer = await until('the sale on the backend', async () => {
      const response = await receipt.goto(link);
      return response.status() === 200 ? response : undefined;
    });
    const headers = answer.headers();
    assert.match(headers['content-security-policy'], /^default-src 'none'; style-src 'sha256-/);
    assert.equal(headers['x-content-type-options'], 'nosniff');
    assert.equal(headers['referrer-policy'], 'no-referrer');
    assert.equal(headers['cache-control'], 'no-store');

    const text = () => receipt.locator('main').innerText();
    const shown = await text();
    assert.ok(shown.includes('Mama Mboga Fresh'), shown);
    assert.ok(shown.includes(product.title), shown);
    assert.ok(shown.includes(receiptMoney(product.price)), shown);
    assert.match(shown, new RegExp(`TOTAL\\s+${receiptMoney(total)}`), shown);
    assert.ok(shown.includes('eTIMS: pending'), shown);
    assert.ok(!shown.includes('CU Serial:'), shown);
    // The page's own style sheet applies under its policy, and the column fits the phone.
    const layout = await receipt.evaluate(() => ({
      maxWidth: getComputedStyle(document.querySelector('main')).maxWidth,
      scrollWidth: document.documentElement.scrollWidth,
      width: window.innerWidth,
      scripts: document.scripts.length,
    }));
    assert.equal(layout.maxWidth, '480px', 'the style sheet was applied');
    assert.ok(layout.scrollWidth <= layout.width, JSON.stringify(layout));
    assert.equal(layout.scripts, 0);

    // The first submission failed; with eTIMS back, the backend's retry fiscalises the sale.
    await until('the failed first submission', async () => {
      const order = await backend.api('GET', `/orders/${clientUuid}`, { token });
      return order.body?.etims_sync_status === 'failed';
    });
    await setEtims('succeed');
    const fiscalised = await until(
      'the CU number on the page',
      async () => {
        await receipt.reload();
        const current = await text();
        return current.includes('CU Serial:') ? current : undefined;
      },
      30_000,
    );
    const order = (await backend.api('GET', `/orders/${clientUuid}`, { token })).body;
    assert.ok(fiscalised.includes(`CU Serial: ${order.etims_cu_number}`), fiscalised);
    assert.ok(fiscalised.includes(`KRA Invoice #: ${order.etims_invoice_number}`), fiscalised);
    assert.ok(!fiscalised.includes('eTIMS: pending'), fiscalised);
    const verify = receipt.getByRole('link', { name: 'Verify on KRA portal' });
    assert.equal(await verify.getAttribute('href'), order.etims_qr_url);
    await verify.click();
    await receipt.getByRole('heading', { name: 'Valid eTIMS invoice' }).waitFor();

    // An order number is no key to the page.
    const guessed = await receipt.goto(
      `${backend.origin}/r/${encodeURIComponent(order.order_number)}`,
    );
    assert.equal(guessed.status(), 404);
    assert.ok(!(await receipt.locator('body').innerText()).includes('Mama Mboga Fresh'));
    assert.deepEqual(errors, []);
  });
});
