// A card sale from the till in Chromium against a real kovrin-backend with the demo shop,
// the way a shop first gets there: card payments stay locked until a payout method is
// saved; once it is, the till generates the QR, the customer pays on the checkout page it
// opens, and the till's sheet completes the sale.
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
} from './live-backend.mjs';
import {
  closeTill,
  demoProducts,
  firstPull,
  openTill,
  scanBurst,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

const LOCKED =
  'Card payments unlock once payouts are set up. Connect your M-Pesa or bank account and every card sale settles straight to you - no card machine needed, the customer just scans a QR.';

describe('a card sale at the till once payouts are set up, in Chromium', () => {
  let browser;
  let backend;
  let opened;
  let token;
  let product;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');

  /** The payment sheet for a cart of one unit of the product, with Card chosen. */
  const chooseCard = async () => {
    await cartLines().first().waitFor();
    assert.equal(await cartLines().count(), 1);
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().getByRole('radio', { name: /^Card/ }).click();
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price >= 100);
    assert.ok(product, 'the demo shop has a product with an EAN-13, no variants and a price');
    assert.notEqual(session.seller.split_payments, true, 'the demo shop starts without payouts');
    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('stays locked without payouts, then takes a card payment made on the checkout page', async () => {
    await scanBurst(page(), product.barcode);
    await chooseCard();
    await sheet().getByText(LOCKED).waitFor();
    await sheet().getByRole('button', { name: 'Set up payouts' }).waitFor();
    assert.equal(
      await sheet()
        .getByRole('button', { name: /^Generate QR/ })
        .count(),
      0,
    );

    // The owner saves an M-Pesa payout number (the payout screen asks for the password).
    const saved = await requestJson(`${backend.apiBase}/sellers/me/payout-settings`, {
      method: 'PUT',
      token,
      body: {
        payout_method: 'mpesa',
        mpesa_type: 'personal_pochi',
        mpesa_phone: '0712 345 678',
        password: DEMO_PASSWORD,
      },
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    assert.equal(saved.body.split_payments_ready, true);

    // The till picks the store's settings up again when it starts, and the sale kept on
    // the device comes back with it.
    await page().reload();
    await firstPull(page());
    await chooseCard();
    // The demo shop passes fees to the buyer at the default card rate.
    const cardTotal = product.price + Math.round(product.price * 0.029);
    await sheet().getByText('Card fee (2.9%)').waitFor();
    const generate = sheet().getByRole('button', { name: `Generate QR · ${tillMoney(cardTotal)}` });
    const checkout = page().waitForResponse(
      (response) =>
        new URL(response.url()).pathname.endsWith('/pos/checkout') &&
        response.request().method() === 'POST',
    );
    await generate.click();
    const started = await (await checkout).json();
    assert.equal(started.amount, cardTotal, 'the backend charges what the till shows');

    await sheet().getByText('Scan to pay by card').waitFor();
    const qr = sheet().getByRole('img', { name: 'QR code' });
    const payUrl = await qr.getAttribute('data-url');
    assert.equal(payUrl, started.authorization_url);
    assert.equal(new URL(payUrl).hostname, '127.0.0.1', 'the checkout page is on loopback');
    await shoot(page(), 'pos-card-qr');

    // The customer's phone: a second page of the same browser on the QR's address.
    const customer = await opened.context.newPage();
    try {
      await customer.goto(payUrl);
      await customer.getByText(started.order_number).waitFor();
      await customer.getByRole('button', { name: 'Pay' }).click();
      await customer.getByRole('heading', { name: 'Payment received' }).waitFor();
    } finally {
      await customer.close();
    }

    await sheet().getByRole('button', { name: 'New sale' }).waitFor();
    assert.ok(
      (await sheet().innerText()).includes(started.order_number),
      'the completed sale names the order',
    );
    await shoot(page(), 'pos-card-paid');
    const status = await requestJson(
      `${backend.apiBase}/sellers/me/pos/orders/${started.order_id}/payment-status`,
      { token },
    );
    assert.equal(status.body.status, 'paid', JSON.stringify(status.body));
  });
});
