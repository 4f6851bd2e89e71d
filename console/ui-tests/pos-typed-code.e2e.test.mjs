// The till in Chromium against a real kovrin-backend with the demo shop: a code typed by
// hand into the search field and Enter adds its product as a scan would (once, even with a
// scanner's burst landing in the field), a typed code that is no product's says so, and
// the cart's card price is the payment sheet's, with card payments set up or not.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_PASSWORD,
  requestJson,
  shoot,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import {
  closeTill,
  demoProducts,
  openTill,
  scanBurst,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

/** A person's keystrokes: far slower than a scanner's, so the field gets the Enter. */
const HAND_DELAY_MS = 90;

describe('a code typed into the till search, and the card price, against the demo shop', () => {
  let browser;
  let backend;
  let session;
  let products;
  let opened;

  const page = () => opened.page;
  const search = () => page().getByRole('searchbox', { name: 'Search name, SKU or barcode' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const gridCards = () => page().getByRole('list', { name: 'Products' }).getByRole('listitem');
  const toast = () => page().getByTestId('scan-toast');
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });

  /** The code typed by hand into the search field, then Enter. */
  const typeCode = async (code) => {
    await search().click();
    await page().keyboard.type(code, { delay: HAND_DELAY_MS });
    await search().press('Enter');
  };

  /** The text of the toast once it says `title` (a new toast replaces the last one). */
  const toastSaying = async (title) => {
    await toast().filter({ hasText: title }).waitFor();
    return toast().innerText();
  };

  const lineOf = (product) => cartLines().filter({ hasText: product.title });

  const clearCart = async () => {
    await page()
      .getByRole('region', { name: 'Cart' })
      .getByRole('button', { name: 'Clear' })
      .click();
    await until('an empty cart', async () => (await cartLines().count()) === 0);
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    session = await backend.signIn(DEMO_OWNER);
    products = await demoProducts(backend, session.token);
    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('adds the product of a typed barcode once, with the scan toast, and empties the field', async () => {
    const product = scannableProduct(products);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
    const price = tillMoney(product.price);

    await typeCode(product.barcode);
    await until('the typed line', async () => (await cartLines().count()) === 1);
    const said = await toastSaying(product.title);
    assert.ok(said.includes(price), `the toast gives the price: ${said}`);
    // Enter reached the field alone: no scan of the same keys added a second unit.
    assert.match(await lineOf(product).innerText(), new RegExp(`${price} × 1(?!\\d)`));
    assert.equal(await search().inputValue(), '', 'the code is done with');
    // The grid no longer narrowed to the one product the code names.
    await until('the whole grid again', async () => (await gridCards().count()) > 1);
    await shoot(page(), 'pos-typed-code-added');

    // A scanner's burst while the field has focus is one scan, not a scan and a typed code.
    await search().click();
    await scanBurst(page(), product.barcode);
    await until('quantity 2', async () =>
      new RegExp(`${price} × 2(?!\\d)`).test(await lineOf(product).innerText()),
    );
    assert.equal(await cartLines().count(), 1);
    await search().fill('');
    await clearCart();
  });

  it("reads a typed SKU by the scanner's rules: blanks around it and any case", async () => {
    const product = scannableProduct(
      products,
      (entry) =>
        typeof entry.sku === 'string' &&
        entry.sku.trim() !== '' &&
        entry.sku.toLowerCase() !== entry.sku,
    );
    assert.ok(product, 'the demo shop has a product with an SKU holding letters');

    // Pasted rather than typed: the field gets the text at once, and Enter.
    await search().fill(`  ${product.sku.toLowerCase()} `);
    await search().press('Enter');
    await until('the line of the SKU', async () => (await lineOf(product).count()) === 1);
    assert.equal(await cartLines().count(), 1);
    await toastSaying(product.title);
    assert.equal(await search().inputValue(), '');
    await clearCart();
  });

  it('says a typed code with no exact match is unknown, adds nothing and keeps it', async () => {
    const product = scannableProduct(products);
    // The start of a real barcode: the grid finds products containing it, but no code is it.
    const partial = product.barcode.slice(0, 7);
    await typeCode(partial);
    const said = await toastSaying('Unknown code');
    assert.ok(said.includes(partial), `the toast names the code: ${said}`);
    assert.equal(await cartLines().count(), 0, 'nothing was added');
    assert.equal(await search().inputValue(), partial, 'the code stays to be corrected');
    assert.ok((await gridCards().count()) > 0, 'the grid still shows what the text finds');
    await shoot(page(), 'pos-typed-code-unknown');

    // Enter on an empty field says nothing and adds nothing.
    await search().fill('');
    await search().press('Enter');
    assert.equal(await cartLines().count(), 0);
  });

  /** The cart's price preview row whose label starts with "Card": its label and amount. */
  const cartCardRow = async () => {
    const rows = await page()
      .getByRole('region', { name: 'Cart' })
      .locator('.pos-totals__preview .pos-totals__row')
      .allInnerTexts();
    const row = rows
      .map((text) => text.split('\n').map((part) => part.trim()))
      .find(([label]) => label.startsWith('Card'));
    assert.ok(row, `a card row among ${JSON.stringify(rows)}`);
    return { label: row[0], amount: row.at(-1) };
  };

  /** The amount on the payment sheet's Card tile. */
  const sheetCardAmount = () =>
    sheet().getByRole('radio', { name: /^Card/ }).locator('.pos-pay__tile-amount').innerText();

  const charge = async () => {
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().waitFor();
  };

  const closeSheet = async () => {
    await page().keyboard.press('Escape');
    await sheet().waitFor({ state: 'detached' });
  };

  it('shows the same card price in the cart as on the payment sheet without card payments', async () => {
    const product = scannableProduct(products, (entry) => entry.price >= 100);
    await typeCode(product.barcode);
    await until('the line', async () => (await cartLines().count()) === 1);

    // The demo shop has no card payments set up: a card sale carries no card fee.
    const row = await cartCardRow();
    assert.deepEqual(row, { label: 'Card', amount: tillMoney(product.price) });
    await charge();
    assert.equal(await sheetCardAmount(), row.amount);
    await closeSheet();
    await clearCart();
  });

  it('prices a card sale by the card rate on the discounted total, in both places', async () => {
    // Card payments open once the owner saves a payout method (behind the password); the
    // card rate is the provider's default one.
    const rate = 0.029;
    const saved = await requestJson(`${backend.apiBase}/sellers/me/payout-settings`, {
      method: 'PUT',
      token: session.token,
      body: {
        payout_method: 'mpesa',
        mpesa_type: 'personal_pochi',
        mpesa_phone: '0712 345 678',
        password: DEMO_PASSWORD,
      },
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    const profile = await requestJson(`${backend.apiBase}/sellers/me`, { token: session.token });
    assert.equal(profile.body.split_payments, true, JSON.stringify(profile.body));
    await opened.context.close();
    assert.deepEqual(opened.errors, [], 'the page threw');
    opened = await openTill(browser, backend, {
      ...session,
      seller: { ...session.seller, ...profile.body },
    });

    const product = scannableProduct(products, (entry) => entry.price >= 100);
    await typeCode(product.barcode);
    await typeCode(product.barcode);
    await until('two units', async () => /× 2(?!\d)/.test(await lineOf(product).innerText()));
    await page()
      .getByRole('group', { name: 'Discount unit' })
      .getByRole('button', { name: '%' })
      .click();
    await page().getByLabel('DISCOUNT (%)').fill('10');

    // The fee is on the total after the discount, in whole shillings, halves up.
    const netCents = Math.round(product.price * 2 * 100 * 0.9);
    const feeShillings = Math.round(Number(((netCents / 100) * rate).toPrecision(12)));
    const cardPrice = tillMoney(netCents / 100 + feeShillings);
    const row = await cartCardRow();
    assert.deepEqual(row, { label: 'Card · incl. 2.9% fee', amount: cardPrice });
    await shoot(page(), 'pos-typed-code-card-preview');

    await charge();
    assert.equal(await sheetCardAmount(), cardPrice);
    await sheet().getByRole('radio', { name: /^Card/ }).click();
    await sheet().getByText('Card fee (2.9%)').waitFor();

    // The backend charges the card what both screens show.
    const checkout = page()
      .waitForResponse(
        (response) =>
          new URL(response.url()).pathname.endsWith('/pos/checkout') &&
          response.request().method() === 'POST',
      )
      .then((response) => response.json());
    await sheet()
      .getByRole('button', { name: `Generate QR · ${cardPrice}` })
      .click();
    const started = await checkout;
    assert.equal(tillMoney(started.amount), cardPrice, JSON.stringify(started));
    await sheet().getByText('Scan to pay by card').waitFor();
    await sheet().getByRole('button', { name: 'Cancel and pick another method' }).click();
  });
});
