// Payments at the till in Chromium against a real kovrin-backend with the demo shop: an
// M-Pesa prompt that the simulated customer confirms, prompts that fail or are never
// answered, and a card payment made on the backend's own checkout page opened from the
// till's QR code.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_PASSWORD,
  DESKTOP,
  openSignedIn,
  requestJson,
  shoot,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import { closeTill, demoProducts, openTill, scanBurst, scannableProduct } from './till-support.mjs';

const PHONE = '0712 345 678';
const MPESA_CODE = /^[A-Z][A-Z0-9]{9}$/;

describe('payments at the till against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let opened;
  let token;
  let seller;
  let product;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');

  /** How the simulated M-Pesa answers prompts sent from now on. */
  const switchMpesa = async (mode) => {
    const answer = await requestJson(`${backend.origin}/dev/switches`, {
      method: 'POST',
      body: { mpesa: mode },
    });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    assert.equal(answer.body.mpesa, mode);
  };

  /** One unit of the product in the cart (a scanner's burst), then the payment sheet. */
  const openSheetWithOneItem = async () => {
    await scanBurst(page(), product.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().waitFor();
  };

  const chooseTender = (name) =>
    sheet()
      .getByRole('radio', { name: new RegExp(`^${name}`) })
      .click();

  /** The body of the next answer from the backend whose path ends as given. */
  const nextAnswer = (pathEnd) =>
    page()
      .waitForResponse(
        (response) =>
          new URL(response.url()).pathname.endsWith(pathEnd) &&
          response.request().method() !== 'OPTIONS',
      )
      .then((response) => response.json());

  /** M-Pesa chosen, the customer's phone typed and the prompt sent: the backend's answer. */
  const sendPrompt = async (pathEnd = '/pos/checkout') => {
    await chooseTender('M-Pesa');
    await sheet().getByLabel('CUSTOMER PHONE').fill(PHONE);
    const answer = nextAnswer(pathEnd);
    await sheet()
      .getByRole('button', { name: /^Send prompt/ })
      .click();
    return answer;
  };

  const paymentStatus = async (orderId) => {
    const answer = await requestJson(
      `${backend.apiBase}/sellers/me/pos/orders/${orderId}/payment-status`,
      { token },
    );
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body;
  };

  const newSale = async () => {
    await sheet().getByRole('button', { name: 'New sale' }).click();
    await sheet().waitFor({ state: 'detached' });
    await until('an empty cart', async () => (await cartLines().count()) === 0);
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true, mpesaDelayMs: 400 });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    // Card payments need payouts set up: the owner saves an M-Pesa payout number (behind
    // the password), and the seller record then says card payments are ready.
    const saved = await requestJson(`${backend.apiBase}/sellers/me/payout-settings`, {
      method: 'PUT',
      token,
      body: {
        payout_method: 'mpesa',
        mpesa_type: 'personal_pochi',
        mpesa_phone: PHONE,
        password: DEMO_PASSWORD,
      },
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    const profile = await requestJson(`${backend.apiBase}/sellers/me`, { token });
    assert.equal(profile.status, 200, JSON.stringify(profile.body));
    assert.equal(profile.body.split_payments, true);
    seller = { ...session.seller, ...profile.body };

    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price >= 100);
    assert.ok(product, 'the demo shop has a product with an EAN-13, no variants and a price');

    opened = await openTill(browser, backend, { ...session, seller });
  });

  after(() => closeTill(opened, browser, backend));

  it('completes an M-Pesa prompt sale once the customer confirms it', async () => {
    await switchMpesa('succeed');
    await openSheetWithOneItem();
    await chooseTender('M-Pesa');

    // The fee rows show what the customer pays on top of the sale.
    const fee = Math.round(product.price * 0.015);
    const pays = `Ksh ${new Intl.NumberFormat('en-KE').format(product.price + fee)}`;
    await sheet().getByText('M-Pesa fee (1.5%)').waitFor();
    const send = sheet().getByRole('button', { name: `Send prompt · ${pays}` });
    assert.equal(await send.isDisabled(), true, 'no prompt without a phone');

    await sheet().getByLabel('CUSTOMER PHONE').fill(PHONE);
    const checkout = nextAnswer('/pos/checkout');
    await send.click();
    const started = await checkout;
    assert.equal(started.amount, product.price + fee, 'the backend charges what the till shows');

    await shoot(page(), 'pos-payments-mpesa-waiting');
    const done = sheet().getByText(/^M-Pesa [A-Z0-9]{10}$/);
    await done.waitFor({ timeout: 20_000 });
    const status = await paymentStatus(started.order_id);
    assert.equal(status.status, 'paid');
    assert.match(status.mpesa_receipt, MPESA_CODE);
    assert.equal(await done.innerText(), `M-Pesa ${status.mpesa_receipt}`);
    await shoot(page(), 'pos-payments-mpesa-paid');
    await newSale();
  });

  it('reports a prompt the customer declined, and sends it again for the same order', async () => {
    await switchMpesa('fail');
    await openSheetWithOneItem();
    const started = await sendPrompt();

    await sheet().getByText('Not confirmed').waitFor({ timeout: 20_000 });
    await sheet().getByText('Request cancelled by user').waitFor();
    await shoot(page(), 'pos-payments-mpesa-failed');
    // A failed prompt keeps the sheet open through a stray tap outside it.
    await page().mouse.click(4, 4);
    await sheet().getByRole('button', { name: 'Send again' }).waitFor();

    await switchMpesa('succeed');
    const retried = nextAnswer('/retry-stk');
    await sheet().getByRole('button', { name: 'Send again' }).click();
    const again = await retried;
    assert.equal(again.order_id, started.order_id, 'the same order is prompted again');

    const done = sheet().getByText(/^M-Pesa [A-Z0-9]{10}$/);
    await done.waitFor({ timeout: 20_000 });
    const status = await paymentStatus(started.order_id);
    assert.equal(await done.innerText(), `M-Pesa ${status.mpesa_receipt}`);
    await newSale();
  });

  it('counts down a prompt nobody answers, cancels it, and prompts the same order again', async () => {
    await switchMpesa('timeout');
    await openSheetWithOneItem();
    const started = await sendPrompt();

    await sheet().getByText(`Prompt sent to ${PHONE}`).waitFor();
    await sheet().getByText('Ask the customer to enter their M-Pesa PIN.').waitFor();
    await sheet().getByText(`${started.order_number}`, { exact: false }).waitFor();
    await sheet()
      .getByText(/^Waiting [12]:\d\d$/)
      .waitFor();
    await sheet().getByRole('button', { name: 'Cancel' }).click();
    await sheet().getByText('Not confirmed').waitFor();
    await sheet().getByText('Prompt cancelled at the till.').waitFor();

    // Back to the methods and M-Pesa again: the same cart prompts the same order.
    await sheet().getByRole('button', { name: 'Back to payment methods' }).click();
    const retried = await sendPrompt('/retry-stk');
    assert.equal(retried.order_id, started.order_id, 'no second order for one sale');
    await sheet().getByRole('button', { name: 'Cancel' }).click();

    // The order is paid meanwhile: sending again answers "paid" and completes at once,
    // without waiting on a single status request.
    const marked = await requestJson(`${backend.apiBase}/orders/${started.order_id}/mark-paid`, {
      method: 'POST',
      token,
    });
    assert.equal(marked.status, 200, JSON.stringify(marked.body));
    const statusRequests = [];
    const watch = (request) => {
      if (request.url().endsWith('/payment-status')) statusRequests.push(request.url());
    };
    page().on('request', watch);
    try {
      const paidAnswer = nextAnswer('/retry-stk');
      await sheet().getByRole('button', { name: 'Send again' }).click();
      assert.equal((await paidAnswer).status, 'paid');
      await sheet().getByRole('button', { name: 'New sale' }).waitFor();
      assert.deepEqual(statusRequests, []);
    } finally {
      page().off('request', watch);
    }
    assert.ok((await sheet().innerText()).includes(started.order_number));
    await newSale();
  });

  it('takes a card payment made on the checkout page the QR code opens', async () => {
    await openSheetWithOneItem();
    await chooseTender('Card');
    const fee = Math.round(product.price * 0.029);
    const pays = `Ksh ${new Intl.NumberFormat('en-KE').format(product.price + fee)}`;
    await sheet().getByText('Card fee (2.9%)').waitFor();

    const checkout = nextAnswer('/pos/checkout');
    await sheet()
      .getByRole('button', { name: `Generate QR · ${pays}` })
      .click();
    const started = await checkout;
    assert.match(started.authorization_url, /^http:\/\/127\.0\.0\.1:\d+\/dev\/pay\//);

    await sheet().getByText('Scan to pay by card').waitFor();
    const qr = sheet().getByRole('img', { name: 'QR code' });
    const box = await qr.boundingBox();
    assert.deepEqual([box.width, box.height], [220, 220]);
    assert.equal(await qr.getAttribute('data-url'), started.authorization_url);
    await sheet().getByRole('button', { name: 'Share payment link' }).waitFor();
    await shoot(page(), 'pos-payments-card-qr');

    // The customer's phone: the checkout page, and its Pay button.
    const customer = await browser.newPage();
    try {
      await customer.goto(started.authorization_url);
      await customer.getByRole('button', { name: 'Pay' }).click();
      await customer.waitForLoadState();
    } finally {
      await customer.close();
    }

    await sheet().getByRole('button', { name: 'New sale' }).waitFor({ timeout: 20_000 });
    assert.ok(
      (await sheet().innerText()).includes(started.order_number),
      'the completed page names the order',
    );
    assert.equal((await paymentStatus(started.order_id)).status, 'paid');
    await newSale();
  });

  it('lets a kiosk customer tap their number in and pay by M-Pesa prompt', async () => {
    await switchMpesa('succeed');
    const kiosk = await openSignedIn(
      browser,
      backend,
      { token, seller, staff: null },
      {
        path: '/pos',
        ...DESKTOP,
      },
    );
    try {
      // A kiosk started earlier: the till comes back locked into self-checkout.
      await kiosk.page.evaluate(() => {
        globalThis.localStorage.setItem('kiosk_active', '1');
        globalThis.localStorage.setItem('kiosk_exit_pin', 'stored-digest');
      });
      await kiosk.page.reload();
      await kiosk.page
        .getByRole('list', { name: 'Products' })
        .getByRole('listitem')
        .first()
        .waitFor();
      await scanBurst(kiosk.page, product.barcode);
      await kiosk.page
        .getByRole('button', { name: /^(CHARGE|PAY)/i })
        .first()
        .click();
      const pay = kiosk.page.getByRole('dialog', { name: 'Pay' });
      await pay.getByRole('radio', { name: /^M-Pesa/ }).click();

      await pay.getByText('YOUR M-PESA PHONE').waitFor();
      await pay.getByText('07XX XXX XXX').waitFor();
      const send = pay.getByRole('button', { name: /^Send prompt/ });
      // Eleven taps: the pad keeps ten digits, and the prompt waits for nine.
      for (const [index, key] of [...'07123456789'].entries()) {
        if (index === 8) assert.equal(await send.isDisabled(), true, 'eight digits are too few');
        await pay.getByRole('button', { name: key, exact: true }).click();
      }
      await pay.getByText('0712 345 678', { exact: true }).waitFor();
      await pay
        .getByText('Enter your M-Pesa number, then confirm the prompt on your phone.')
        .waitFor();
      await shoot(kiosk.page, 'pos-payments-kiosk-pad');

      const checkout = kiosk.page.waitForResponse((response) =>
        new URL(response.url()).pathname.endsWith('/pos/checkout'),
      );
      await send.click();
      const started = await (await checkout).json();
      assert.equal(started.order_id.length > 0, true);
      await pay.getByText('Prompt sent to 0712 345 678').waitFor();
      await pay.getByText('Enter your M-Pesa PIN on your phone to complete the payment.').waitFor();
      const done = pay.getByText(/^M-Pesa [A-Z0-9]{10}$/);
      await done.waitFor({ timeout: 20_000 });
      const status = await paymentStatus(started.order_id);
      assert.equal(await done.innerText(), `M-Pesa ${status.mpesa_receipt}`);
    } finally {
      await kiosk.context.close();
      assert.deepEqual(kiosk.errors, [], 'the kiosk page threw');
    }
  });
});
