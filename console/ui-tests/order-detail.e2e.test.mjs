// The order screen in Chromium against a real kovrin-backend with the demo shop: a
// due-later order marked paid gets its eTIMS CU number without a reload (the sync feed
// brings the fiscalised order and the screen follows it); with eTIMS switched to fail the
// tax receipt shows "eTIMS Failed" and is retried once eTIMS answers again; archive,
// unarchive and cancel with their toasts; tags and notes saved and still there after a
// reload of the page. Each order the test needs it makes itself through the API.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  readSyncKey,
  requestJson,
  shootPair,
  startLiveBackend,
  stubPrintDialog,
  until,
  writeSyncKey,
} from './live-backend.mjs';

// eTIMS stops retrying by itself after three failed submissions (about 15 s here).
const ETIMS_GIVES_UP_MS = 60_000;

describe('the order screen against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let session;
  let opened;

  const page = () => opened.page;
  const toast = (text) => page().locator('.order-toast').filter({ hasText: text });
  const etimsCard = () => page().getByRole('region', { name: 'Tax Receipt (eTIMS)' });
  const tagsCard = () => page().getByRole('region', { name: 'Tags' });
  const notesCard = () => page().getByRole('region', { name: 'Notes' });

  const setEtims = async (outcome) => {
    const answer = await requestJson(`${backend.origin}/dev/switches`, {
      method: 'POST',
      body: { etims: outcome },
    });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
  };

  /** A manual order whose payment is due later, as create order makes one. */
  const dueLaterOrder = async (title) => {
    const answer = await backend.api('POST', '/orders/seller', {
      token: session.token,
      body: {
        items: [{ title, price: 1500, quantity: 2 }],
        customer: { name: 'Wanjiru Kamau', email: 'wanjiru@example.test', phone: '0712345678' },
        shipping_address: { address: 'Moi Avenue 12', city: 'Nairobi' },
        payment_due_later: true,
      },
    });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    return answer.body.order;
  };

  const storedOrder = async (id) => {
    const answer = await backend.api('GET', `/orders/${id}`, { token: session.token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body.order ?? answer.body;
  };

  const openOrder = async (order) => {
    await page().goto(new URL(`/order/${order._id}`, page().url()).href);
    await page().getByRole('heading', { level: 1, name: order.order_number }).waitFor();
  };

  const confirm = async (dialogTitle, button) => {
    const dialog = page().getByRole('alertdialog', { name: dialogTitle });
    await dialog.getByRole('button', { name: button, exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  };

  const moreAction = async (name) => {
    await page().getByRole('button', { name: 'More actions' }).click();
    await page().getByRole('menuitem', { name }).click();
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    session = await backend.signIn(DEMO_OWNER);
    opened = await openSignedIn(browser, backend, session, { path: '/' });
    await stubPrintDialog(opened.context);
    await dismissPayoutPrompt(page(), session.seller);
    // The screen follows the synced table: wait for the first pull to have filled it.
    await until('the first pull', async () => (await readSyncKey(page(), 'meta'))?.lastPulledAt);
  });

  after(async () => {
    try {
      await setEtims('succeed');
      await closePages([opened]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it('marks a due-later order paid, then shows its eTIMS CU number and QR as they arrive', async () => {
    const order = await dueLaterOrder('Gift hamper');
    await openOrder(order);
    await page().getByText('Payment pending').first().waitFor();
    await page().getByText('eTIMS status will appear here once available.').waitFor();

    await page().getByRole('button', { name: 'Mark as paid' }).first().click();
    const dialog = page().getByRole('alertdialog', { name: 'Mark as paid' });
    await dialog
      .getByText('Confirm this order has been paid? This will also trigger eTIMS fiscalization.')
      .waitFor();
    await confirm('Mark as paid', 'Mark as paid');
    await toast('Order marked as paid').waitFor();

    // No reload of the page: the fiscalised order arrives through the sync feed.
    const cuNumber = etimsCard().getByText(/^KRACU\d{10}$/);
    await cuNumber.waitFor({ timeout: 30_000 });
    const stored = await storedOrder(order._id);
    assert.equal(await cuNumber.innerText(), stored.etims_cu_number);
    await etimsCard().getByText(stored.etims_invoice_number, { exact: true }).waitFor();
    await etimsCard().getByText('eTIMS Synced').waitFor();
    const qr = etimsCard().getByRole('img', { name: 'eTIMS verification QR code' });
    assert.match(await qr.getAttribute('src'), /^data:image\/svg\+xml/);
    assert.deepEqual(await qr.boundingBox().then((box) => [box.width, box.height]), [180, 180]);
    await etimsCard().getByRole('button', { name: 'Verify on KRA' }).waitFor();
    assert.equal(await page().getByRole('button', { name: 'Mark as paid' }).count(), 0);
    assert.equal(await page().getByRole('button', { name: 'Invoice this order' }).count(), 0);

    // Each toast hides itself after a while.
    await page().locator('.order-toast').waitFor({ state: 'detached', timeout: 10_000 });
    await shootPair(page(), 'order-detail', async (shown) => {
      await shown.getByRole('heading', { level: 1, name: order.order_number }).waitFor();
    });
  });

  it('shows a failed tax receipt and retries it once eTIMS answers again', async () => {
    await setEtims('fail');
    const order = await dueLaterOrder('Sack of maize');
    await openOrder(order);
    await page().getByRole('button', { name: 'Mark as paid' }).first().click();
    await confirm('Mark as paid', 'Mark as paid');
    await toast('Order marked as paid').waitFor();

    await etimsCard().getByText('eTIMS Failed').waitFor({ timeout: 30_000 });
    await etimsCard().getByRole('button', { name: 'Retry eTIMS sync' }).waitFor();
    await etimsCard()
      .getByText(/simulated failure/)
      .waitFor();
    // Retried by hand only once eTIMS itself has given up, so no automatic retry can
    // get there first.
    await etimsCard()
      .getByText('Automatic retries have stopped. Fix the issue, then retry.')
      .waitFor({ timeout: ETIMS_GIVES_UP_MS });

    await setEtims('succeed');
    await etimsCard().getByRole('button', { name: 'Retry eTIMS sync' }).click();
    await toast('eTIMS sync re-queued').waitFor();
    await etimsCard().getByText('eTIMS Synced').waitFor({ timeout: 30_000 });
    await etimsCard()
      .getByText(/^KRACU\d{10}$/)
      .waitFor();
  });

  it('archives, unarchives and cancels the order, each with its toast', async () => {
    const order = await dueLaterOrder('Crate of tomatoes');
    await openOrder(order);

    await moreAction('Archive order');
    await page()
      .getByText(
        `Archive order ${order.order_number}? It will be hidden from the active orders list.`,
      )
      .waitFor();
    await confirm('Archive order', 'Archive');
    await toast('Order archived').waitFor();
    await until('the archived order', async () => (await storedOrder(order._id)).archived === true);

    await page().getByRole('button', { name: 'More actions' }).click();
    await page().getByRole('menuitem', { name: 'Unarchive order' }).click();
    // The newer toast takes the place of the older one.
    await toast('Order unarchived').waitFor();
    assert.equal(await page().locator('.order-toast').count(), 1);
    await until(
      'the unarchived order',
      async () => (await storedOrder(order._id)).archived === false,
    );

    await moreAction('Cancel order');
    await page()
      .getByText(
        `Are you sure you want to cancel order ${order.order_number}? This cannot be undone.`,
      )
      .waitFor();
    await confirm('Cancel order', 'Cancel order');
    await toast('Order cancelled').waitFor();
    await page().getByRole('heading', { level: 3, name: 'Cancelled' }).waitFor();
    await page().getByLabel('Cancelled', { exact: true }).waitFor();
    // A cancelled order is neither paid, fulfilled nor cancelled again from here.
    assert.equal(await page().getByRole('button', { name: 'Mark as paid' }).count(), 0);
    assert.equal(await page().getByRole('button', { name: 'Mark as fulfilled' }).count(), 0);
    await page().getByRole('button', { name: 'More actions' }).click();
    await page().getByRole('menuitem', { name: 'Archive order' }).waitFor();
    assert.equal(await page().getByRole('menuitem', { name: 'Cancel order' }).count(), 0);
    await page().keyboard.press('Escape');
  });

  it('saves tags and a note, which are still there after a reload', async () => {
    const order = await dueLaterOrder('Bunch of bananas');
    await openOrder(order);
    await tagsCard().getByText('No tags').waitFor();
    await notesCard().getByText('No notes yet').waitFor();

    await tagsCard().getByRole('button', { name: 'Edit' }).click();
    await tagsCard().getByPlaceholder('Add tags separated by commas').fill('  vip , ,wholesale,');
    await tagsCard().getByRole('button', { name: 'Save' }).click();
    await toast('Tags saved').waitFor();

    await notesCard().getByRole('button', { name: 'Add note' }).click();
    await notesCard().getByPlaceholder('Leave a comment...').fill('  Deliver after 5 pm  ');
    await notesCard().getByRole('button', { name: 'Post' }).click();
    await toast('Note added').waitFor();

    const shown = async () => {
      await tagsCard().getByRole('list', { name: 'Tags' }).waitFor();
      const tags = await tagsCard().getByRole('listitem').allInnerTexts();
      await notesCard().getByText('Deliver after 5 pm', { exact: true }).waitFor();
      await page()
        .getByRole('region', { name: 'Timeline' })
        .getByText('Deliver after 5 pm', { exact: true })
        .waitFor();
      return tags;
    };
    assert.deepEqual(await shown(), ['vip', 'wholesale']);
    await page().reload();
    await page().getByRole('heading', { level: 1, name: order.order_number }).waitFor();
    assert.deepEqual(await shown(), ['vip', 'wholesale']);
    const stored = await storedOrder(order._id);
    assert.deepEqual(stored.tags, ['vip', 'wholesale']);
    assert.equal(stored.notes, 'Deliver after 5 pm');

    // Printing writes the invoice into a hidden frame and opens the print dialog; the demo
    // shop has no invoice template, so the built-in layout prints.
    await page().getByRole('button', { name: 'Print / Download Invoice' }).click();
    const frame = page().locator('iframe[data-kovrin-print-frame]');
    await frame.waitFor({ state: 'attached' });
    const printed = await frame.getAttribute('srcdoc');
    assert.match(printed, new RegExp(`<title>Invoice ${order.order_number}</title>`));
    assert.match(printed, /Bunch of bananas/);
    assert.equal(await toast('Failed to prepare invoice').count(), 0);

    await page().getByRole('button', { name: 'Invoice this order' }).click();
    await until(
      'the invoice editor',
      async () => new URL(page().url()).pathname === '/tools/invoices/new',
    );
    const query = new URL(page().url()).searchParams;
    assert.equal(query.get('prefill_order'), order._id);
    assert.equal(query.get('prefill_buyer'), order.user_id ?? '');
  });

  it('turns a shipping quote into a pay link and shares it and the delivery pin', async (t) => {
    // The demo seed of newer backends holds an order awaiting a shipping quote, with a pin.
    const listed = await backend.api('GET', '/orders?filter=all&limit=100', {
      token: session.token,
    });
    const quoted = (listed.body?.orders ?? []).find(
      (order) => order.status === 'awaiting_shipping_quote' && order.shipping_address?.latitude,
    );
    if (quoted === undefined) {
      t.skip('this backend seeds no order awaiting a shipping quote');
      return;
    }
    await opened.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openOrder(quoted);
    const card = page().getByRole('region', { name: 'Shipping quote needed' });
    const amount = card.getByPlaceholder('0.00');
    for (const typed of ['abc', '-5']) {
      await amount.fill(typed);
      await card.getByRole('button', { name: 'Generate pay link' }).click();
      const alert = page().getByRole('alertdialog', { name: 'Invalid amount' });
      await alert.getByText('Enter a valid shipping cost in KES.').waitFor();
      await alert.getByRole('button', { name: 'OK' }).click();
      await alert.waitFor({ state: 'detached' });
    }
    await amount.fill('250');
    await card.getByRole('button', { name: 'Generate pay link' }).click();
    await toast('Pay link generated').waitFor();
    const ready = page().getByRole('region', { name: 'Pay link ready' });
    const stored = await storedOrder(quoted._id);
    await ready.getByText(stored.pay_url, { exact: true }).waitFor();

    // Outside links never leave the machine: the test browser refuses them, and the
    // request shows where the screen sent the seller.
    const asked = opened.context.waitForEvent('request', (request) =>
      request.url().startsWith('https://wa.me/'),
    );
    await ready.getByRole('button', { name: 'Send via WhatsApp' }).click();
    const chat = new URL((await asked).url());
    assert.equal(
      chat.pathname,
      `/${stored.shipping_address.phone.replace(/\D/g, '').replace(/^0/, '254')}`,
    );
    assert.match(
      chat.searchParams.get('text'),
      new RegExp(`your order ${stored.order_number} is ready for payment`),
    );
    assert.ok(chat.searchParams.get('text').endsWith(stored.pay_url));

    await page().getByRole('button', { name: 'Copy rider link' }).click();
    const pinned = page().getByRole('alertdialog', { name: 'Pin copied' });
    await pinned
      .getByText(
        'Delivery pin link copied. Paste it in WhatsApp or your courier app to share with the rider.',
      )
      .waitFor();
    const copied = await page().evaluate(() => globalThis.navigator.clipboard.readText());
    const { latitude, longitude } = stored.shipping_address;
    assert.ok(copied.endsWith(`${latitude},${longitude}`), copied);
    await pinned.getByRole('button', { name: 'OK' }).click();
    await shootPair(page(), 'order-detail-pay-link', async (shown) => {
      await shown.getByRole('region', { name: 'Pay link ready' }).waitFor();
    });
  });

  it('shows the cached copy only when the backend cannot be reached, never over its 404', async () => {
    // A sale this device holds but the backend does not know (as after a reset of it).
    const row = {
      _id: 'fedcba9876543210fedcba98',
      client_uuid: '5e1f00c0ffee4a11',
      order_number: 'OFF-5E1F00',
      items: [{ title: 'Sukuma wiki bunch', price: 30, quantity: 2 }],
      total: 60,
      payment: { status: 'paid', method: 'cash' },
      platform: 'pos-offline',
      etims_sync_status: 'pending',
      created_at: new Date().toISOString(),
      updated_at: new Date().toISOString(),
    };
    const table = (await readSyncKey(page(), 'table.orders')) ?? { rows: [] };
    await writeSyncKey(page(), 'table.orders', { rows: [...table.rows, row] });
    const setForcedOffline = async (on) => {
      await writeSyncKey(page(), 'forced_offline', on);
      await page().reload();
      const toggle = page().getByRole('switch', { name: /Offline mode/ });
      await until(
        `offline mode ${on ? 'on' : 'off'}`,
        async () => (await toggle.getAttribute('aria-checked')) === String(on),
      );
    };

    await page().goto(new URL(`/order/${row._id}`, page().url()).href);
    await page().getByRole('heading', { level: 1, name: 'Error' }).waitFor();
    await page().getByText('Could not load order').waitFor();
    await page().getByText('Check your connection and try again.').waitFor();
    await page().getByRole('button', { name: 'Try again' }).waitFor();
    assert.equal(await page().getByText(row.order_number).count(), 0);

    await page().goto(new URL(`/order/${row.client_uuid}`, page().url()).href);
    await setForcedOffline(true);
    try {
      await page().getByRole('heading', { level: 1, name: row.order_number }).waitFor();
      await page().getByText('Sukuma wiki bunch').waitFor();
      await page().getByText('Guest').first().waitFor();
      await page().getByText('No contact info on file').waitFor();
      assert.equal(await page().getByRole('region', { name: 'Shipping address' }).count(), 0);
      assert.equal(await page().getByRole('region', { name: 'Billing address' }).count(), 0);
    } finally {
      await setForcedOffline(false);
    }
  });
});
