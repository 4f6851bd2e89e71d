// The create-order screen in Chromium against a real kovrin-backend seeded with the demo
// shop: a manual order of two discounted custom items with an order discount and shipping,
// totalled as the screen shows it and recorded by the backend with that total; the same
// order while offline, queued as an "OFF-" sale with its provisional receipt sent to the
// print dialog and the form emptied; and a catalogue product added by typing its barcode.
/* global document, HTMLIFrameElement, MutationObserver, window -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  closeAll,
  closePages,
  openSignedIn,
  readSyncKey,
  requestJson,
  shootPair,
  startLiveBackend,
  stubPrintDialog,
  until,
  writeSyncKey,
} from './live-backend.mjs';
import { demoProducts, scannableProduct } from './till-support.mjs';

/** Money as the screen shows it: en-KE shillings, always two decimals. */
const screenMoney = (shillings) =>
  new Intl.NumberFormat('en-KE', {
    style: 'currency',
    currency: 'KES',
    minimumFractionDigits: 2,
  }).format(shillings);

// Engraving 1,000 at 50 % off (500) and two gift boxes of 250 with 100 off: subtotal
// 1,500, item discounts 600; 10 % of the remaining 900 is 90, so 690 off in all; with
// 200 shipping the total is 1,010.
const ORDER = { subtotal: 1500, itemDiscounts: 600, orderDiscount: 90, discount: 690, total: 1010 };

describe('the create-order screen', () => {
  let browser;
  let backend;
  let opened;
  let token;

  const page = () => opened.page;
  const payment = () => page().getByRole('region', { name: 'Payment' });
  const lines = () => page().getByRole('list', { name: 'Order lines' }).getByRole('listitem');
  const printed = () => page().evaluate(() => window.kovrinTestPrints);

  const addCustomItem = async (name, price, quantity) => {
    await page().getByRole('button', { name: 'Add custom item' }).click();
    const dialog = page().getByRole('dialog', { name: 'Item details' });
    await dialog.getByLabel('Item name').fill(name);
    await dialog.getByLabel('Price').fill(price);
    await dialog.getByLabel('Quantity', { exact: true }).fill(String(quantity));
    await dialog.getByRole('button', { name: 'Add item' }).click();
    await dialog.waitFor({ state: 'hidden' });
  };

  const discountLine = async (title, mode, value) => {
    const line = lines().filter({ hasText: title });
    await line.getByRole('button', { name: 'Add discount' }).click();
    if (mode === 'percent') await line.getByRole('button', { name: '%', exact: true }).click();
    await line.getByRole('textbox', { name: `Discount on ${title}` }).fill(value);
  };

  /** The order of the two discounted custom items, a 10 % order discount and 200 shipping. */
  const enterOrder = async () => {
    await addCustomItem('Engraving', '1000', 1);
    await addCustomItem('Gift box', '250', 2);
    await discountLine('Engraving', 'percent', '50');
    await discountLine('Gift box', 'amount', '100');
    await payment().getByRole('button', { name: 'Add discount' }).click();
    await payment().getByRole('button', { name: '%', exact: true }).click();
    await payment().getByLabel('Order discount').fill('10');
    await payment().getByRole('button', { name: 'Add shipping or delivery' }).click();
    await payment().getByRole('button', { name: 'Custom', exact: true }).click();
    await payment().getByLabel('Shipping amount').fill('200');
    const tags = page().getByPlaceholder('Add tags…');
    await tags.fill('gift');
    await tags.press('Enter');
    await until('the total the form computes', async () => {
      const total = await payment().getByLabel('Total', { exact: true }).innerText();
      return total === screenMoney(ORDER.total);
    });
  };

  const setForcedOffline = async (on) => {
    await writeSyncKey(page(), 'forced_offline', on);
    await page().reload();
    await page()
      .getByRole('switch', { name: /^Offline mode/ })
      .and(page().locator(`[aria-checked="${String(on)}"]`))
      .waitFor();
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    opened = await openSignedIn(browser, backend, session, { path: '/create-order', ...DESKTOP });
    await stubPrintDialog(opened.context);
    // Every document sent to the print dialog: the hidden print frame's HTML.
    await opened.context.addInitScript(() => {
      window.kovrinTestPrints = [];
      new MutationObserver((records) => {
        for (const record of records) {
          for (const node of record.addedNodes) {
            if (node instanceof HTMLIFrameElement && node.hasAttribute('data-kovrin-print-frame')) {
              window.kovrinTestPrints.push(node.srcdoc);
            }
          }
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await page().reload();
    await page().getByRole('heading', { name: 'Create order' }).waitFor();
  });

  after(async () => {
    await closePages([opened]);
    await closeAll(browser, backend);
  });

  it('creates a manual order of two discounted custom items with the total it shows', async () => {
    await enterOrder();
    assert.equal(
      await payment().getByLabel('Item discounts').innerText(),
      `−${screenMoney(ORDER.itemDiscounts)}`,
    );
    assert.equal(
      await payment().getByLabel('Discount', { exact: true }).innerText(),
      `−${screenMoney(ORDER.orderDiscount)}`,
    );
    await shootPair(page(), 'create-order', () => payment().waitFor());

    await payment().getByRole('button', { name: 'Mark as paid' }).click();
    const toast = page().getByText(/^Order \S+ created & marked as paid$/);
    await toast.waitFor();
    const number = (await toast.innerText()).replace(/^Order (\S+) created.*$/, '$1');

    const answer = await requestJson(`${backend.apiBase}/orders?limit=50`, { token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    const order = answer.body.orders.find((row) => String(row.order_number) === number);
    assert.ok(order, `order ${number} is listed`);
    assert.equal(order.total, ORDER.total);
    assert.equal(order.discount, ORDER.discount);
    assert.equal(order.shipping_cost, 200);
    assert.match(order.client_uuid ?? '', /^[0-9a-z]{9}-/, 'sent with the form’s client id');

    // The whole form starts again.
    assert.equal(await lines().count(), 0);
    await payment().getByRole('button', { name: 'Add discount' }).waitFor();
  });

  it('queues the same order offline, prints its provisional receipt and empties the form', async () => {
    await setForcedOffline(true);
    let queued;
    try {
      queued = await saleQueuedOffline();
    } finally {
      // Back online even when the offline part failed, so later tests reach the backend.
      await setForcedOffline(false);
    }

    // Back online, the sale reaches the backend under its client id with the same total.
    await until(
      'the offline sale at the backend',
      async () => {
        const answer = await requestJson(`${backend.apiBase}/orders?limit=50`, { token });
        return answer.body.orders.some(
          (row) => row.client_uuid === queued.row.client_uuid && row.total === ORDER.total,
        );
      },
      60_000,
    );
  });

  /** Enters the order offline, checks its receipt, outbox entry and emptied form. */
  const saleQueuedOffline = async () => {
    await enterOrder();
    await payment().getByRole('button', { name: 'Mark as paid' }).click();
    const toast = page().getByText(
      /^Sale OFF-\w{6} saved offline - will sync & fiscalize when back online$/,
    );
    await toast.waitFor();
    const number = (await toast.innerText()).replace(/^Sale (OFF-\w{6}) .*$/, '$1');

    await until('the provisional receipt in the print dialog', async () =>
      (await printed()).some((html) => html.includes(`<title>Receipt ${number}</title>`)),
    );
    const receipt = (await printed()).find((html) => html.includes(number));
    for (const text of ['Engraving', 'Gift box', '1,010']) {
      assert.ok(receipt.includes(text), `the receipt shows ${text}`);
    }

    const outbox = (await readSyncKey(page(), 'outbox')) ?? [];
    const queued = outbox.find((entry) => entry.row?.order_number === number);
    assert.ok(queued, 'the sale waits in the outbox');
    assert.equal(queued.row.total, ORDER.total);
    assert.equal(queued.row.discount, ORDER.discount);

    // Discount, shipping, tags and lines are gone, as after an online create.
    assert.equal(await lines().count(), 0);
    await payment().getByRole('button', { name: 'Add discount' }).waitFor();
    await payment().getByRole('button', { name: 'Add shipping or delivery' }).waitFor();
    assert.equal(await page().getByRole('button', { name: 'Remove tag gift' }).count(), 0);
    return queued;
  };

  it('saves a create that timed out offline as the same order, not a second one', async () => {
    // The backend records the create, but its answer never reaches the console.
    let recorded = null;
    await page().route(
      `${backend.apiBase}/orders/seller`,
      async (route) => {
        const response = await route.fetch();
        recorded = await response.json();
        await route.abort('timedout');
      },
      { times: 1 },
    );
    await addCustomItem('Delivery crate', '450', 1);
    await payment().getByRole('button', { name: 'Mark as paid' }).click();
    await page()
      .getByText('No connection - the sale could not reach the server.', { exact: false })
      .waitFor();
    await page().getByRole('button', { name: 'Save offline' }).click();
    await page()
      .getByText(/^Sale OFF-\w{6} saved offline - will sync & fiscalize when back online$/)
      .waitFor();
    assert.ok(recorded?.order?.client_uuid, JSON.stringify(recorded));
    const clientUuid = recorded.order.client_uuid;

    await until(
      'the offline copy pushed',
      async () =>
        ((await readSyncKey(page(), 'outbox')) ?? []).every((entry) => entry.table !== 'orders'),
      60_000,
    );
    const answer = await requestJson(`${backend.apiBase}/orders?limit=100`, { token });
    const copies = answer.body.orders.filter((row) =>
      (row.items ?? []).some((item) => item.title === 'Delivery crate'),
    );
    assert.equal(copies.length, 1, 'one order for the one sale');
    assert.equal(copies[0].client_uuid, clientUuid);
    assert.equal(copies[0].total, 450);
  });

  it('says so when the invoice of a created order could not be sent', async () => {
    await addCustomItem('Hamper', '800', 1);
    // No e-mail yet: refused before anything is sent.
    await payment().getByRole('button', { name: 'Send invoice' }).click();
    const refusal = page().getByRole('alertdialog', { name: 'Email required' });
    await refusal.getByText('Please add a customer email to send an invoice.').waitFor();
    await refusal.getByRole('button', { name: 'OK' }).click();

    await page().getByRole('button', { name: 'Create new customer' }).click();
    const form = page().getByRole('dialog', { name: 'Create new customer' });
    await form.getByLabel('First name').fill('Njoki');
    await form.getByLabel('Last name').fill('Wairimu');
    await form.getByLabel('Email', { exact: true }).fill('njoki@example.test');
    await form.getByRole('button', { name: 'Save customer' }).click();
    await page().getByRole('region', { name: 'Customer' }).getByText('Njoki Wairimu').waitFor();

    // The order is created; the mail service then turns the invoice away.
    await page().route(
      `${backend.apiBase}/orders/*/send-invoice`,
      (route) =>
        route.fulfill({
          status: 502,
          contentType: 'application/json',
          body: JSON.stringify({ error: 'Mail server unreachable' }),
        }),
      { times: 1 },
    );
    await payment().getByRole('button', { name: 'Send invoice' }).click();
    await page()
      .getByText(/^Order \S+ created — invoice not sent: Mail server unreachable$/)
      .waitFor();
    assert.equal(
      await page()
        .getByText(/invoice sent$/)
        .count(),
      0,
    );
  });

  it('adds a catalogue product by typing its barcode into the code field', async () => {
    const products = await demoProducts(backend, token);
    const product = scannableProduct(products, (entry) =>
      products.every((other) => other === entry || !(other.barcode ?? '').includes(entry.barcode)),
    );
    assert.ok(product, 'the demo shop has a product with its own EAN-13');

    const field = page().getByPlaceholder('Scan or type barcode / SKU...');
    await field.fill(product.barcode);
    await field.press('Enter');
    await lines().filter({ hasText: product.title }).waitFor();
    assert.equal(await field.inputValue(), '', 'the field is cleared for the next code');
    await until('the line priced as the product', async () => {
      const total = await payment().getByLabel('Total', { exact: true }).innerText();
      return total === screenMoney(product.price);
    });
  });
  it('completes a loaded draft once: the draft leaves Drafts and its id the route', async () => {
    const saveDraft = async (title) => {
      const answer = await requestJson(`${backend.apiBase}/orders/seller`, {
        method: 'POST',
        token,
        body: {
          status: 'draft',
          items: [{ product_id: `custom_${String(Date.now())}`, title, price: 120, quantity: 3 }],
          customer: { name: 'Achieng Odhiambo', email: 'achieng@example.test', phone: '' },
          shipping_address: { address: '', city: 'Kisumu', country: 'Kenya' },
          discount: { type: 'amount', value: 60, amount: 60 },
          shipping: { amount: 0 },
        },
      });
      assert.equal(answer.status, 201, JSON.stringify(answer.body));
      return answer.body.order._id;
    };
    const openDraft = async (id, title) => {
      await page().goto(new URL(`/create-order?draft_id=${id}`, page().url()).href);
      await lines().filter({ hasText: title }).waitFor();
    };

    const draftId = await saveDraft('Catering tray');
    await openDraft(draftId, 'Catering tray');
    // The draft's 60 off holds no line discounts, so it comes back as the order discount.
    assert.equal(
      await payment().getByLabel('Total', { exact: true }).innerText(),
      screenMoney(300),
    );
    await payment().getByRole('button', { name: 'Mark as paid' }).click();
    await page()
      .getByText(/^Order \S+ created & marked as paid$/)
      .waitFor();
    await until(
      'the draft id gone from the route',
      async () =>
        new URL(page().url()).pathname === '/create-order' && new URL(page().url()).search === '',
    );
    const gone = await requestJson(`${backend.apiBase}/orders/${draftId}`, { token });
    assert.equal(gone.status, 404, 'the completed draft is no longer kept');

    // A draft deleted elsewhere while open is refused, and the backend's reason shown.
    const second = await saveDraft('Fruit basket');
    await openDraft(second, 'Fruit basket');
    const deleted = await requestJson(`${backend.apiBase}/orders/${second}`, {
      method: 'DELETE',
      token,
    });
    assert.ok(deleted.status < 300, JSON.stringify(deleted.body));
    await payment().getByRole('button', { name: 'Mark as paid' }).click();
    await page()
      .getByText(new RegExp(`^Draft ${second} no longer exists`))
      .waitFor();
    assert.equal(await lines().count(), 1, 'the refused order stays on the form');
  });
});
