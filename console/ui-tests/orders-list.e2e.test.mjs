// The Orders tab in Chromium against a real kovrin-backend seeded with the demo shop:
// demo orders with their eTIMS states, a filter and a search that narrow the list, and
// forced offline mode showing the cached table with the offline-sales banner.
/* global indexedDB -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import process from 'node:process';
import { after, before, describe, it } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openLiveConsole } from './browser.mjs';
import { backendBinary, requestJson } from './live-backend.mjs';

const OWNER = 'demo.owner@kovrin.test';
const PASSWORD = process.env.KOVRIN_DEMO_PASSWORD ?? 'Kovrin-Demo-2026!';
const LISTENING = /listening on (http:\/\/127\.0\.0\.1:\d+)\/api\/v1/;
const WAIT_MS = 20_000;
// Set to a folder to keep screenshots of the screen at both window sizes.
const SHOTS = process.env.KOVRIN_SCREENSHOT_DIR;

async function until(what, probe, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > deadline) {
      throw new Error(`Gave up waiting for ${what}; last seen: ${JSON.stringify(last)}`);
    }
    await delay(100);
  }
}

/** kovrin-backend with the demo shop, on a free loopback port and a database of its own. */
async function startDemoBackend(consoleOrigin) {
  const folder = await mkdtemp(join(tmpdir(), 'kovrin-orders-'));
  const child = spawn(
    backendBinary(),
    [
      '--demo',
      '--port',
      '0',
      '--db',
      join(folder, 'backend.db'),
      '--password-iterations',
      '1000',
      '--etims-delay-ms',
      '300',
      '--cors-origin',
      consoleOrigin,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let output = '';
  const origin = await new Promise((resolveStart, reject) => {
    const read = (chunk) => {
      output += chunk.toString();
      const match = LISTENING.exec(output);
      if (match !== null) resolveStart(match[1]);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', (code) =>
      reject(new Error(`kovrin-backend --demo exited (${code}):\n${output}`)),
    );
    child.once('error', reject);
  });
  child.removeAllListeners('exit');
  return {
    origin,
    apiBase: `${origin}/api/v1`,
    close: async () => {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** Writes one sync storage key the way the console does (IndexedDB "kovrin-sync", store "kv"). */
function writeSyncKey(page, name, value) {
  return page.evaluate(
    async ({ key, text }) => {
      const db = await new Promise((done, fail) => {
        const opening = indexedDB.open('kovrin-sync');
        opening.onsuccess = () => done(opening.result);
        opening.onerror = () => fail(opening.error);
      });
      try {
        await new Promise((done, fail) => {
          const writing = db.transaction('kv', 'readwrite', { durability: 'strict' });
          writing.oncomplete = () => done();
          writing.onerror = () => fail(writing.error);
          writing.objectStore('kv').put(text, key);
        });
      } finally {
        db.close();
      }
    },
    { key: `kovrin.sync.${name}`, text: JSON.stringify(value) },
  );
}

function readSyncKey(page, name) {
  return page.evaluate(async (key) => {
    const db = await new Promise((done, fail) => {
      const opening = indexedDB.open('kovrin-sync');
      opening.onsuccess = () => done(opening.result);
      opening.onerror = () => fail(opening.error);
    });
    try {
      const text = await new Promise((done, fail) => {
        const reading = db.transaction('kv', 'readonly').objectStore('kv').get(key);
        reading.onsuccess = () => done(reading.result);
        reading.onerror = () => fail(reading.error);
      });
      return typeof text === 'string' ? JSON.parse(text) : null;
    } finally {
      db.close();
    }
  }, `kovrin.sync.${name}`);
}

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
  const grid = () => page().getByRole('grid', { name: 'Orders' });
  const figures = async () => {
    const texts = await page().locator('.orders-metrics__figure').allInnerTexts();
    return Object.fromEntries(texts.map((text) => text.split('\n').map((part) => part.trim())));
  };
  const shoot = async (name) => {
    if (SHOTS === undefined || SHOTS === '') return;
    await mkdir(SHOTS, { recursive: true });
    await page().screenshot({ path: join(SHOTS, `${name}.png`) });
  };
  const backendTotal = async (query) => {
    const token = await page().evaluate(() => globalThis.localStorage.getItem('auth_token'));
    const answer = await requestJson(`${backend.apiBase}/orders?${query}`, { token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body.total;
  };

  before(async () => {
    backend = await startDemoBackend(new URL(consoleUrl()).origin);
    browser = await launchChromium();
    session = await openLiveConsole(browser, { apiBase: backend.apiBase, path: '/login' });
    await page().getByRole('heading', { name: 'Welcome back' }).waitFor();
    await page().getByLabel('Email address').fill(OWNER);
    await page().getByRole('button', { name: 'Continue', exact: true }).click();
    await page().getByRole('heading', { name: 'Enter your password' }).waitFor();
    await page().getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page().getByRole('button', { name: 'Sign In' }).click();
    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
    const mailbox = await requestJson(
      `${backend.origin}/dev/mailbox?to=${encodeURIComponent(OWNER)}`,
    );
    const code = mailbox.body.messages.find((message) => typeof message.code === 'string').code;
    await page().getByRole('textbox', { name: 'Digit 1 of 6' }).click();
    await page().keyboard.type(code);
    await page().getByText('Mama Mboga Fresh').first().waitFor();
    // The first pull filled the cached tables.
    await until('the first pull', async () => (await readSyncKey(page(), 'meta'))?.lastPulledAt);
  });

  after(async () => {
    const errors = session?.errors ?? [];
    await session?.context.close();
    await browser?.close();
    await backend?.close();
    assert.deepEqual(errors, [], 'the page threw');
  });

  it('lists the demo orders, newest first, with their eTIMS states', async () => {
    await page().goto(new URL('/orders', consoleUrl()).href);
    await page().getByRole('heading', { name: 'Orders', level: 1 }).waitFor();
    // The payout reminder of a new store would cover the table in the screenshots.
    const later = page().getByRole('button', { name: 'Later' });
    if (await later.isVisible()) await later.click();
    const total = await backendTotal('filter=all&limit=1');
    await until('the order count', async () => (await figures()).Orders === String(total));
    assert.ok(total >= 20, `the demo shop has orders (${total})`);

    const rows = grid().getByRole('row');
    await rows.nth(1).waitFor();
    const first = await rows.nth(1).innerText();
    assert.match(first, /#\d+/);
    assert.match(first, /Point of Sale · Main shop/);
    await until('an eTIMS badge', async () => (await grid().getByText('eTIMS synced').count()) > 0);
    await shoot('orders-desktop');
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

    // The narrow frame holds the screen afresh: cards, and the same search.
    await page().setViewportSize({ width: 390, height: 844 });
    const cards = page().getByRole('list', { name: 'Orders' });
    await cards.getByRole('listitem').first().waitFor();
    await shoot('orders-narrow');
    await page().getByRole('searchbox', { name: 'Search orders' }).fill(wanted);
    await until('the narrow search result', async () => (await figures()).Orders === '1');
    assert.equal(await cards.getByRole('listitem').count(), 1);
    assert.match(await cards.getByRole('listitem').first().innerText(), new RegExp(wanted));
    await shoot('orders-narrow-search');
    await page().setViewportSize({ width: 1280, height: 800 });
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
    await archived.getByText(number, { exact: true }).waitFor();
    await shoot('archived-desktop');
    await page().setViewportSize({ width: 390, height: 844 });
    await archived.getByText(number, { exact: true }).waitFor();
    await shoot('archived-narrow');
    await page().setViewportSize({ width: 1280, height: 800 });
    await page()
      .getByRole('button', { name: `Unarchive ${number}` })
      .click();
    await page().getByRole('alertdialog', { name: 'Unarchive order?' }).waitFor();
    await page().getByText(`${number} will return to your active orders list.`).waitFor();
    await page().getByRole('button', { name: 'Unarchive', exact: true }).click();
    await page().getByText('No archived orders').waitFor();
    assert.equal(await backendTotal('filter=all&limit=1'), total);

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
    const first = grid().getByRole('row').nth(1);
    assert.match(await first.innerText(), new RegExp(sale.row.order_number));
    assert.match(await first.innerText(), /eTIMS pending/);
    assert.match(await first.innerText(), /Point of Sale/);
    assert.deepEqual(
      session.apiRequests
        .slice(askedBefore)
        .filter((request) => request.path.startsWith('/orders')),
      [],
      'nothing is sent while forced offline',
    );
    await shoot('orders-offline-desktop');
    await page().setViewportSize({ width: 390, height: 844 });
    await page().getByRole('list', { name: 'Orders' }).getByText(sale.row.order_number).waitFor();
    await shoot('orders-offline-narrow');
    await page().setViewportSize({ width: 1280, height: 800 });
  });
});
