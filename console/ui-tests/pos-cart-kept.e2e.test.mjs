// The sale in progress at the till, in Chromium against a real kovrin-backend with the demo
// shop: a scan into the focused search field adds the line and leaves the search empty, and
// the open cart survives a reload and a visit elsewhere until the sale is completed.
/* global localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import { DEMO_OWNER, startLiveBackend, until } from './live-backend.mjs';
import {
  closeTill,
  demoProducts,
  firstPull,
  isSellable,
  openTill,
  scanBurst,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

describe('the sale in progress at the till', () => {
  let browser;
  let backend;
  let opened;
  let first;
  let second;

  const page = () => opened.page;
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const search = () => page().getByLabel('Search name, SKU or barcode');
  const gridCards = () => page().getByRole('list', { name: 'Products' }).getByRole('listitem');
  const cartTexts = async () =>
    (await cartLines().allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim());

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    const products = await demoProducts(backend, session.token);
    first = scannableProduct(products, (entry) => entry.price > 0);
    second = scannableProduct(
      products,
      (entry) => entry.price > 0 && entry._id !== first._id && isSellable(entry),
    );
    assert.ok(first && second, 'the demo shop has two products with EAN-13 codes');
    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('takes a scan typed into the focused search back out of the search', async () => {
    await search().click();
    await scanBurst(page(), first.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    assert.equal(await search().inputValue(), '', 'the code is not left in the search');
    await until(
      'more than the scanned product in the grid',
      async () => (await gridCards().count()) > 1,
    );
  });

  it('keeps the open cart through a reload and a visit elsewhere, until the sale is done', async () => {
    await scanBurst(page(), second.barcode);
    await until('two lines', async () => (await cartLines().count()) === 2);
    const kept = await cartTexts();

    await page().reload();
    await firstPull(page());
    await until('the cart back after the reload', async () => (await cartLines().count()) === 2);
    assert.deepEqual(await cartTexts(), kept);

    await page().goto(new URL('/orders', page().url()).href);
    await page().goto(new URL('/pos', page().url()).href);
    await until('the cart back after a visit', async () => (await cartLines().count()) === 2);

    // Paid: the next sale, and the next reload, start empty.
    const total = Math.round((first.price + second.price) * 100) / 100;
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    const sheet = page().getByRole('dialog', { name: 'Charge' });
    await sheet.getByRole('radio', { name: /^Cash/ }).click();
    await sheet.getByRole('button', { name: 'Exact' }).click();
    await sheet.getByRole('button', { name: `Confirm cash · ${tillMoney(total)}` }).click();
    await sheet.getByRole('button', { name: 'New sale' }).click();
    await sheet.waitFor({ state: 'detached' });
    await page().reload();
    await firstPull(page());
    await gridCards().first().waitFor();
    assert.equal(await cartLines().count(), 0, 'a completed sale is not restored');
  });

  it('opens a long kept cart with every line, in order', async () => {
    // More lines than the cart draws in its first frame: the rest must follow.
    const lines = Array.from({ length: 75 }, (_, n) => ({
      key: `kept-${n}`,
      product_id: `kept-${n}`,
      title: `Kept line ${String(n).padStart(2, '0')}`,
      variant_id: null,
      variant_name: '',
      image: null,
      price: 10,
      quantity: 1 + (n % 3),
    }));
    await page().evaluate((kept) => {
      const seller = JSON.parse(localStorage.getItem('seller_data') ?? '{}');
      localStorage.setItem(
        'pos.open_cart',
        JSON.stringify({ seller_id: seller._id, lines: kept, customer: null, note: '' }),
      );
    }, lines);
    await page().reload();
    await firstPull(page());
    await until('every kept line', async () => (await cartLines().count()) === lines.length);
    // Text content: lines out of view are not rendered, so they have no inner text.
    const titles = await page().locator('.pos-cart .pos-line__title').allTextContents();
    assert.deepEqual(
      titles,
      lines.map((line) => line.title),
    );
    const items = lines.reduce((sum, line) => sum + line.quantity, 0);
    await page()
      .getByRole('heading', { name: `Cart · ${items}` })
      .waitFor();
    await page().getByRole('button', { name: 'Clear' }).click();
    await until('an empty cart', async () => (await cartLines().count()) === 0);
  });
});
