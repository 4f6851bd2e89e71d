// What happens to a till sale after "Confirm cash", against a real kovrin-backend with the
// demo shop: a sale to a chosen customer lands in that customer's history (online and
// offline, through the outbox and through the backend's sale route); the completed-sale
// sheet follows the sale's row to its order number and eTIMS CU number, and a receipt
// printed from it then carries both; and offline, a customer's KRA PIN leaves the business
// sale off, and a refused business sale goes ahead without the PIN in one step.
//
// Receipts go to a page-side bridge that keeps each print job's bytes, so the test reads
// what the printer would have been sent.
/* global window, localStorage -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { Buffer } from 'node:buffer';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  readSyncKey,
  requestJson,
  startLiveBackend,
  until,
  writeSyncKey,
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

const BUYER_PIN = 'P051234567X';

describe('a till sale after it is paid', () => {
  let browser;
  let backend;
  let opened;
  let token;
  let product;
  let walkIn;
  let business;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const orderRows = async () => (await readSyncKey(page(), 'table.orders'))?.rows ?? [];
  const outbox = async () => (await readSyncKey(page(), 'outbox')) ?? [];
  const printedTexts = () =>
    page().evaluate(() => window.kovrinTestPrinted.map((bytes) => bytes.join(',')));
  const printedText = async (index) => {
    const jobs = await printedTexts();
    return Buffer.from(jobs[index].split(',').map(Number)).toString('latin1');
  };

  const createCustomer = async (body) => {
    const answer = await requestJson(`${backend.apiBase}/buyers`, {
      method: 'POST',
      token,
      body,
    });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    return answer.body.customer ?? answer.body.buyer ?? answer.body;
  };
  const history = async (customer) => {
    const answer = await requestJson(`${backend.apiBase}/buyers/${customer._id}`, { token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    const record = answer.body.customer ?? answer.body.buyer ?? answer.body;
    return { orders: record.total_orders, spentCents: record.total_spent };
  };

  const setForcedOffline = async (on) => {
    await writeSyncKey(page(), 'forced_offline', on);
    await page().reload();
    await page()
      .getByRole('status')
      .filter({ hasText: on ? /^Forced offline$/ : /^Online$/ })
      .first()
      .waitFor();
  };

  /** The customer chosen in the cart's picker, as a cashier does it. */
  const chooseCustomer = async (name) => {
    await page().locator('.pos-cart__customer-pick').click();
    const picker = page().getByRole('dialog', { name: 'Customer' });
    await picker.getByLabel('Search customers').fill(name);
    await picker.getByRole('list', { name: 'Customers' }).getByText(name).click();
    // Choosing closes the picker; the cart then names the customer.
    await picker.waitFor({ state: 'detached' });
    await page().locator('.pos-cart__customer-pick').filter({ hasText: name }).waitFor();
  };

  /** One of the product in the cart, optionally to a customer. */
  const ringUp = async (customerName) => {
    await page().getByRole('list', { name: 'Products' }).waitFor();
    // The cart is kept on the device: a test starts from an empty one whatever came before.
    if ((await cartLines().count()) > 0) {
      await page().evaluate(() => localStorage.removeItem('pos.open_cart'));
      await page().reload();
      await page().getByRole('list', { name: 'Products' }).getByRole('listitem').first().waitFor();
    }
    await scanBurst(page(), product.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    if (customerName !== undefined) await chooseCustomer(customerName);
  };
  /** The sheet open, cash chosen and "Exact" pressed. */
  const chargeCash = async () => {
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    await sheet().getByRole('button', { name: 'Exact' }).click();
  };
  const confirmCash = () =>
    sheet()
      .getByRole('button', { name: `Confirm cash · ${tillMoney(product.price)}` })
      .click();
  const newSale = async () => {
    await sheet().getByRole('button', { name: 'New sale' }).click();
    await sheet().waitFor({ state: 'detached' });
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price > 0);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
    walkIn = await createCustomer({
      first_name: 'Achieng',
      last_name: 'Regular',
      email: 'achieng.regular@example.test',
    });
    business = await createCustomer({
      first_name: 'Baraka',
      last_name: 'Traders',
      email: 'baraka.traders@example.test',
      kra_pin: BUYER_PIN,
    });

    opened = await openTill(browser, backend, session);
    await opened.context.addInitScript(() => {
      window.kovrinTestPrinted = [];
      window.kovrinShell = {
        invoke: (command, args) => {
          if (command !== 'print_escpos') return Promise.reject(`${command} is not available`);
          window.kovrinTestPrinted.push(args.bytes);
          return Promise.resolve(null);
        },
        notification: {
          isPermissionGranted: () => Promise.resolve(false),
          requestPermission: () => Promise.resolve('denied'),
          send: () => undefined,
        },
      };
    });
    // A LAN printer that prints only when asked.
    await page().evaluate(() => {
      localStorage.setItem(
        'pos_printer_config',
        JSON.stringify({
          enabled: true,
          transport: 'lan',
          host: '127.0.0.1',
          port: 9100,
          paperWidth: 80,
          autoPrintOnSale: false,
          openDrawerOnCash: false,
          printMerchantCopy: false,
        }),
      );
    });
    await page().reload();
    await firstPull(page());
  });

  after(() => closeTill(opened, browser, backend));

  it('counts a sale to a chosen customer in their history, online and offline', async () => {
    const sellTo = async (customer, name) => {
      const before = await history(customer);
      await ringUp(name);
      await chargeCash();
      await confirmCash();
      await sheet()
        .getByText(/^Sale /)
        .waitFor();
      await newSale();
      return before;
    };
    const counted = (customer, before) =>
      until(`the sale in the history of ${customer.first_name}`, async () => {
        const now = await history(customer);
        return now.orders === before.orders + 1 &&
          now.spentCents === before.spentCents + Math.round(product.price * 100)
          ? now
          : undefined;
      });

    // Online, through the outbox.
    await counted(walkIn, await sellTo(walkIn, 'Achieng Regular'));

    // Offline: queued with the customer's id, counted once it has synced.
    await setForcedOffline(true);
    const beforeOffline = await sellTo(walkIn, 'Achieng Regular');
    const queued = (await outbox()).find((entry) => entry.table === 'orders');
    assert.equal(queued?.row.customer_id, walkIn._id, 'the queued sale names its customer');
    // Her page, still offline, counts the orders on this device and says so.
    await page().goto(new URL(`/customers/${walkIn._id}`, page().url()).href);
    await page()
      .getByText('Offline: these figures count only the orders on this device.', { exact: false })
      .waitFor();
    const figure = (label) =>
      page()
        .locator('.k-screen-figure')
        .filter({ has: page().getByText(label, { exact: true }) })
        .locator('.k-screen-figure__value');
    assert.equal(await figure('Orders').innerText(), '2');
    await page().goto(new URL('/pos', page().url()).href);
    await setForcedOffline(false);
    await counted(walkIn, beforeOffline);

    // Online with the buyer's PIN: the backend's sale route records it for the customer.
    await counted(business, await sellTo(business, 'Baraka Traders'));
    const answer = await requestJson(`${backend.apiBase}/orders?customer_id=${business._id}`, {
      token,
    });
    const orders = answer.body.orders ?? answer.body;
    assert.ok(
      orders.some((order) => order.tax_id === BUYER_PIN),
      `the business sale kept the buyer's PIN: ${JSON.stringify(orders)}`,
    );
  });

  it('follows the completed sale to its order number and CU number, and reprints both', async () => {
    await page().goto(new URL('/pos', page().url()).href);
    await ringUp();
    await chargeCash();
    const known = new Set((await orderRows()).map((row) => row.client_uuid));
    await confirmCash();
    // Recorded through the outbox under the device's number, then the backend's.
    const synced = await until('the sale recorded and fiscalised', async () =>
      (await orderRows()).find(
        (row) =>
          !known.has(row.client_uuid) &&
          // The earlier test's sales to customers may still be arriving from the backend.
          row.shipping_address?.full_name === 'Walk-in customer' &&
          !row.order_number.startsWith('OFF-') &&
          typeof row.etims_cu_number === 'string' &&
          row.etims_cu_number !== '',
      ),
    );
    await sheet().getByText(`Sale ${synced.order_number}`, { exact: true }).waitFor();
    await sheet().getByText(`KRA eTIMS CU ${synced.etims_cu_number}`).waitFor();

    const printedBefore = (await printedTexts()).length;
    await sheet().getByRole('button', { name: 'Print receipt' }).click();
    await until('the reprint', async () => (await printedTexts()).length === printedBefore + 1);
    const receipt = await printedText(printedBefore);
    assert.ok(receipt.includes(synced.order_number), receipt);
    assert.ok(receipt.includes(synced.etims_cu_number), receipt);
    assert.ok(!receipt.includes('OFF-'), receipt);
    await newSale();

    // Later, from the till's Orders tab: the same sale printed again, marked as a copy.
    await page()
      .getByRole('navigation', { name: 'Till' })
      .getByRole('button', { name: 'Orders' })
      .click();
    await page().getByRole('listitem').filter({ hasText: synced.order_number }).click();
    const detail = page().getByRole('dialog', { name: synced.order_number });
    const copiesBefore = (await printedTexts()).length;
    await detail.getByRole('button', { name: 'Print copy' }).click();
    await until('the copy', async () => (await printedTexts()).length === copiesBefore + 1);
    const copy = await printedText(copiesBefore);
    assert.ok(copy.includes('** COPY **'), copy);
    assert.ok(copy.includes(synced.order_number) && copy.includes(synced.etims_cu_number), copy);
    await page().keyboard.press('Escape');
    await page()
      .getByRole('navigation', { name: 'Till' })
      .getByRole('button', { name: 'Sell' })
      .click();
  });

  it("offline, leaves a customer's PIN off and sells a refused business sale without it", async () => {
    await page().goto(new URL('/pos', page().url()).href);
    await setForcedOffline(true);
    await ringUp('Baraka Traders');
    await chargeCash();
    const businessSwitch = sheet().getByRole('switch', { name: 'Business sale (B2B)' });
    assert.equal(await businessSwitch.getAttribute('aria-checked'), 'false');

    // Switched on by the cashier: the PIN is there, and the sale is refused.
    await businessSwitch.click();
    assert.equal(await sheet().getByLabel('KRA PIN').inputValue(), BUYER_PIN);
    const queuedBefore = (await outbox()).length;
    await confirmCash();
    await sheet()
      .getByText(
        'Business (B2B) sales with a KRA PIN need a live connection for eTIMS buyer validation. Reconnect and try again.',
      )
      .waitFor();
    assert.equal((await outbox()).length, queuedBefore, 'nothing was recorded');

    // One press sells it as an ordinary sale, still to the customer.
    await sheet().getByRole('button', { name: 'Sell without the PIN (ordinary receipt)' }).click();
    await sheet()
      .getByText(
        "Saved on this device - it will sync and get its KRA eTIMS receipt when you're back online.",
      )
      .waitFor();
    const queued = await until('the queued sale', async () =>
      (await outbox()).slice(queuedBefore).find((entry) => entry.table === 'orders'),
    );
    assert.equal(queued.row.customer_id, business._id);
    assert.equal(queued.row.tax_id, undefined, 'no buyer PIN on an ordinary sale');
    await newSale();
    await setForcedOffline(false);
    await until('the outbox drained', async () => (await outbox()).length === 0);
  });

  it('offline, records M-Pesa by hand for the net with the SMS code, kept and printed', async () => {
    await page().goto(new URL('/pos', page().url()).href);
    await setForcedOffline(true);
    await ringUp();
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    const net = tillMoney(product.price);
    // The tile says what the button records: the net, with no prompt fee.
    const tile = sheet().getByRole('radio', { name: /^M-Pesa/ });
    assert.ok((await tile.innerText()).includes(net), await tile.innerText());
    await tile.click();
    const record = sheet().getByRole('button', { name: `Record M-Pesa · ${net}` });
    const code = sheet().getByLabel('M-Pesa code (optional)');

    await code.fill('sbk7xyz12');
    await sheet().getByText('An M-Pesa code has 10 letters and digits, e.g. SBK7XYZ123').waitFor();
    assert.equal(await record.isDisabled(), true, 'a code of the wrong shape is not recorded');
    await code.fill('sbk7xyz123');
    assert.equal(await code.inputValue(), 'SBK7XYZ123');
    await record.click();
    await sheet().getByText('M-Pesa SBK7XYZ123').waitFor();
    const queuedBefore = await until('the queued sale', async () =>
      (await outbox()).find((entry) => entry.row?.payment?.mpesa_receipt === 'SBK7XYZ123'),
    );
    assert.equal(queuedBefore.row.total, product.price);

    const printedBefore = (await printedTexts()).length;
    await sheet().getByRole('button', { name: 'Print receipt' }).click();
    await until('the receipt', async () => (await printedTexts()).length === printedBefore + 1);
    assert.match(await printedText(printedBefore), /M-Pesa( ref)?\s+SBK7XYZ123/);
    await newSale();

    await setForcedOffline(false);
    const answer = await until('the synced sale on the backend', async () => {
      const found = await requestJson(`${backend.apiBase}/orders?search=SBK7XYZ123`, { token });
      const list = found.body.orders ?? found.body;
      return Array.isArray(list) && list.length === 1 ? list[0] : undefined;
    });
    assert.equal(answer.payment.mpesa_receipt, 'SBK7XYZ123');
    assert.equal(answer.payment.method, 'mpesa');
  });

  it('gives three offline sales made within a minute three numbers', async () => {
    await page().goto(new URL('/pos', page().url()).href);
    await setForcedOffline(true);
    const queuedBefore = (await outbox()).length;
    const templateLists = () =>
      opened.apiRequests.filter((request) => request.path.startsWith('/sellers/me/print-templates'))
        .length;
    const listsBefore = templateLists();
    const shown = [];
    for (let sale = 0; sale < 3; sale += 1) {
      await ringUp();
      await chargeCash();
      await confirmCash();
      shown.push(
        (
          await sheet()
            .getByText(/^Sale OFF-/)
            .innerText()
        ).replace(/^Sale /, ''),
      );
      await newSale();
    }
    assert.equal(new Set(shown).size, 3, shown.join(', '));
    // Offline, opening the payment sheet sends nothing that could only wait.
    assert.equal(templateLists(), listsBefore, 'no template list asked for while offline');
    const queued = (await outbox()).slice(queuedBefore).map((entry) => entry.row.order_number);
    assert.deepEqual(queued, shown);
    // The sell screen says, quietly, what waits on this device.
    const waiting = page()
      .getByRole('status')
      .filter({ hasText: /sales? waiting to sync/ });
    assert.equal(
      await waiting.innerText().then((text) => text.trim().split('\n')[0]),
      `${queuedBefore + 3} sales waiting to sync`,
    );
    await setForcedOffline(false);
    await until('the outbox drained', async () => (await outbox()).length === 0);
    await waiting.waitFor({ state: 'detached' });
  });
});
