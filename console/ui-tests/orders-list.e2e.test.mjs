// The Orders tab in Chromium against a real kovrin-backend seeded with the demo shop:
// demo orders with their eTIMS states, a filter and a search that narrow the list, and
// forced offline mode showing the cached table with the offline-sales banner.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openLiveConsole } from './browser.mjs';
import {
  DEMO_STORE,
  DESKTOP,
  PHONE,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  readSyncKey,
  requestJson,
  shoot,
  shootPair,
  signInOnScreen,
  startLiveBackend,
  until,
  writeSyncKey,
} from './live-backend.mjs';

/** A till sale recorded offline 90 minutes ago, as the outbox keeps it. */
function offlineSale() {
  const enqueuedAt = Date.now() - 90 * 60_000;
  const at = new Date(enqueuedAt).toISOString();
  const clientId = randomBytes(8).toString('hex');
  const row = {
    _id:
      Math.floor(enqueuedAt / 1000)
        .toString(16)
        .padStart(8, '0') + randomBytes(8).toString('hex'),
    client_uuid: clientId,
    order_number: `OFF-${clientId.slice(0, 6).toUpperCase()}`,
    items: [{ title: 'Sukuma wiki bunch', price: 30, quantity: 2, subtotal: 60 }],
    item_count: 2,
    subtotal: 60,
    total: 60,
    currency: 'KES',
    status: 'delivered',
    fulfillment_status: 'fulfilled',
    payment: { status: 'paid', method: 'cash' },
    platform: 'pos-offline',
    source: 'app',
    etims_sync_status: 'pending',
    created_at: at,
    updated_at: at,
  };
  const entry = {
    id: `${enqueuedAt.toString(36).padStart(9, '0')}-${randomBytes(8).toString('hex')}`,
    table: 'orders',
    op: 'upsert',
    row,
    client_time: at,
    tries: 0,
    enqueued_at: enqueuedAt,
  };
  return { row, entry };
}

describe('the order list against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let session;

  const page = () => session.page;
  const storedSeller = () =>
    page().evaluate(() => JSON.parse(globalThis.localStorage.getItem('seller_data')));
  const grid = () => page().getByRole('grid', { name: 'Orders' });
  const figures = async () => {
    const texts = await page().locator('.orders-metrics__figure').allInnerTexts();
    return Object.fromEntries(texts.map((text) => text.split('\n').map((part) => part.trim())));
  };
  const backendTotal = async (query) => {
    const token = await page().evaluate(() => globalThis.localStorage.getItem('auth_token'));
    const answer = await requestJson(`${backend.apiBase}/orders?${query}`, { token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body.total;
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    session = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/login' });
    await signInOnScreen(page(), backend);
    await page().getByText(DEMO_STORE).first().waitFor();
    // The first pull filled the cached tables.
    await until('the first pull', async () => (await readSyncKey(page(), 'meta'))?.lastPulledAt);
  });

  after(async () => {
    try {
      await closePages([session]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it('lists the demo orders, newest first, with their eTIMS states', async () => {
    await page().goto(new URL('/orders', consoleUrl()).href);
    await page().getByRole('heading', { name: 'Orders', level: 1 }).waitFor();
    // The demo owner has no payout number: the reminder would cover the table.
    await dismissPayoutPrompt(page(), await storedSeller());
    const total = await backendTotal('filter=all&limit=1');
    await until('the order count', async () => (await figures()).Orders === String(total));
    assert.ok(total >= 20, `the demo shop has orders (${total})`);

    const rows = grid().getByRole('row');
    await rows.nth(1).waitFor();
    assert.match(await rows.nth(1).innerText(), /#\d+/);
    // The demo's newest orders include web checkouts; its till sales name the till and shop.
    await grid().getByText('Point of Sale · Main shop').first().waitFor();
    await until('an eTIMS badge', async () => (await grid().getByText('eTIMS synced').count()) > 0);
    await shoot(page(), 'orders');
  });

  it('narrows the list with a filter, then with a search', async () => {
    const unpaid = await backendTotal('filter=unpaid&limit=1');
    await page().getByRole('button', { name: 'Unpaid', exact: true }).click();
    await until('the unpaid count', async () => (await figures()).Orders === String(unpaid));
    const shown = await grid().getByRole('row').count();
    assert.equal(shown - 1, Math.min(unpaid, 20));
    if (unpaid > 0) {
      assert.equal(await grid().getByText('Paid', { exact: true }).count(), 0);
    }

    await page().getByRole('button', { name: 'All', exact: true }).click();
    const total = await backendTotal('filter=all&limit=1');
    await until('the full count', async () => (await figures()).Orders === String(total));
    const wanted = await until(
      'a loaded row',
      async () => /#\d+/.exec(await grid().getByRole('row').nth(3).innerText())?.[0],
    );
    await page().getByRole('searchbox', { name: 'Search orders' }).fill(`  ${wanted} `);
    await until('the search result', async () => (await figures()).Orders === '1');
    const rows = grid().getByRole('row');
    assert.equal(await rows.count(), 2);
    assert.match(await rows.nth(1).innerText(), new RegExp(wanted));
    const sent = session.apiRequests.filter((request) => request.path.includes('search='));
    assert.ok(
      sent.every(
        (request) =>
          request.path.includes(`search=${encodeURIComponent(wanted)}&`) ||
          request.path.endsWith(`search=${encodeURIComponent(wanted)}`),
      ),
      `the search is sent trimmed: ${JSON.stringify(sent)}`,
    );

    await page().getByRole('searchbox', { name: 'Search orders' }).fill('');
    await until('the full list again', async () => (await figures()).Orders === String(total));

    // The narrow frame shows the same screen as cards, searched the same way.
    await page().setViewportSize(PHONE);
    const cards = page().getByRole('list', { name: 'Orders' });
    await cards.getByRole('listitem').first().waitFor();
    await shoot(page(), 'orders');
    await page().getByRole('searchbox', { name: 'Search orders' }).fill(wanted);
    await until('the narrow search result', async () => (await figures()).Orders === '1');
    assert.equal(await cards.getByRole('listitem').count(), 1);
    assert.match(await cards.getByRole('listitem').first().innerText(), new RegExp(wanted));
    await shoot(page(), 'orders-search');
    await page().getByRole('searchbox', { name: 'Search orders' }).fill('');
    await until('the full list again', async () => (await figures()).Orders === String(total));
    await page().setViewportSize(DESKTOP);
  });

  it('exports the loaded rows as CSV', async () => {
    const [download] = await Promise.all([
      page().waitForEvent('download'),
      (async () => {
        await page().getByRole('button', { name: 'Export' }).click();
        await page().getByRole('menuitem', { name: 'Export as CSV' }).click();
      })(),
    ]);
    assert.match(download.suggestedFilename(), /^orders-\d{4}-\d{2}-\d{2}\.csv$/);
    const text = await readFile(await download.path(), 'utf8');
    const lines = text.split('\n');
    assert.equal(
      lines[0],
      '"Order","Date","Customer","Total","Payment","Fulfillment","Items","Status"',
    );
    assert.equal(lines.length, 21, 'the heading and the 20 loaded orders');
    assert.match(
      lines[1],
      /^"#\d+","\d{4}-\d{2}-\d{2}T[\d:.]+Z","[^"]*","\d+\.\d{2}","paid|pending"/,
    );
  });

  it('archives a selected order and brings it back from the archive', async () => {
    const total = await backendTotal('filter=all&limit=1');
    const row = grid().getByRole('row').nth(2);
    const number = /#\d+/.exec(await row.innerText())[0];
    await row.getByRole('checkbox').click();
    await page().getByText('1 order selected').waitFor();
    await page().getByRole('button', { name: 'More actions' }).click();
    await page().getByRole('menuitem', { name: 'Archive selected orders' }).click();
    await until('the list without it', async () => (await figures()).Orders === String(total - 1));
    assert.equal(await grid().getByText(number, { exact: true }).count(), 0);
    assert.equal(await page().getByText('1 order selected').count(), 0);

    await page().goto(new URL('/archived-orders', consoleUrl()).href);
    const archived = page().getByRole('list', { name: 'Archived orders' });
    await shootPair(page(), 'archived', () =>
      archived.getByText(number, { exact: true }).waitFor(),
    );
    await page()
      .getByRole('button', { name: `Unarchive ${number}` })
      .click();
    await page().getByRole('alertdialog', { name: 'Unarchive order?' }).waitFor();
    await page().getByText(`${number} will return to your active orders list.`).waitFor();
    await page().getByRole('button', { name: 'Unarchive', exact: true }).click();
    await page().getByText('No archived orders').waitFor();
    // The screen drops the row as soon as it asks; the backend's count follows.
    await until(
      'the backend restores it',
      async () => (await backendTotal('filter=all&limit=1')) === total,
    );

    await page().getByRole('button', { name: 'Go to orders' }).click();
    await until('the full count', async () => (await figures()).Orders === String(total));
  });

  it('shows the cached table and the offline sales when forced offline', async () => {
    await page()
      .getByRole('switch', { name: /Offline mode/ })
      .click();
    await until(
      'forced offline stored',
      async () => (await readSyncKey(page(), 'forced_offline')) === true,
    );
    const sale = offlineSale();
    const queue = (await readSyncKey(page(), 'outbox')) ?? [];
    await writeSyncKey(page(), 'outbox', [...queue, sale.entry]);
    const table = (await readSyncKey(page(), 'table.orders')) ?? { rows: [] };
    const cached = table.rows.length;
    await writeSyncKey(page(), 'table.orders', { rows: [...table.rows, sale.row] });

    const askedBefore = session.apiRequests.length;
    await page().reload();
    await page().getByText('1 sale recorded offline').waitFor();
    await page().getByText('Oldest 2h ago · syncs automatically, KRA receipts follow').waitFor();
    await until('the cached count', async () => (await figures()).Orders === String(cached + 1));
    // Two hours old, it sorts below the demo's newer web checkouts.
    const row = grid().getByRole('row').filter({ hasText: sale.row.order_number });
    await row.waitFor();
    assert.match(await row.innerText(), /eTIMS pending/);
    assert.match(await row.innerText(), /Point of Sale/);
    assert.deepEqual(
      session.apiRequests
        .slice(askedBefore)
        .filter((request) => request.path.startsWith('/orders')),
      [],
      'nothing is sent while forced offline',
    );
    // The narrow frame lays the screen out afresh: the sale is on a card there.
    await shootPair(page(), 'orders-offline', async () => {
      const narrow = page().viewportSize().width === PHONE.width;
      const shown = narrow ? page().getByRole('list', { name: 'Orders' }) : grid();
      await shown.getByText(sale.row.order_number, { exact: true }).waitFor();
    });
  });
});
