// A till left by an earlier build with a day of offline sales queued in its outbox (one
// JSON list under one key, in a database without the outbox's own object store) is
// opened by this build, which moves the queue into one record per sale. The browser is
// killed again and again while the move runs, each time a little later; after every kill
// the queue is either still whole (with no record) or moved completely, and the start
// after the last kill pushes every sale to the real local backend exactly once, in order.
/* global window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { URLSearchParams } from 'node:url';
import { setTimeout as pause } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { spawnOnProfile } from '../bench-harness/chromium.mjs';
import { serveHarness } from '../bench-harness/serve.mjs';
import { DEMO_OWNER, requestJson, startLiveBackend } from './live-backend.mjs';

const SALES = 1500;
// How long after the page starts loading its outbox each kill comes: from before the
// queue is read to after the move has committed.
const KILL_AFTER_MS = [0, 50, 100, 150, 200, 300, 400, 800];

async function openHarness(browser, url) {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => window.kovrinBench !== undefined);
  return page;
}

/**
 * Every order of the shop on the backend by id, read through its sync feed: a full pull,
 * then pulls of what changed since, until none brings an order (the backend fiscalises
 * the pushed sales meanwhile, which moves them past the end of the pull that was running).
 */
async function backendOrders(backend, token) {
  const orders = new Map();
  let since = '';
  for (;;) {
    let cursor = '';
    let brought = 0;
    for (;;) {
      const query = new URLSearchParams({ since, cursor });
      const page = await requestJson(`${backend.apiBase}/sync/pull?${query}`, { token });
      assert.equal(page.status, 200, `the sync feed answered ${page.status}`);
      for (const order of page.body.changes?.orders ?? []) orders.set(order._id, order);
      brought += page.body.changes?.orders?.length ?? 0;
      if (page.body.has_more !== true) {
        since = page.body.server_time;
        break;
      }
      cursor = page.body.next_cursor;
    }
    if (brought === 0) return [...orders.values()];
  }
}

describe('an outbox stored whole by an earlier build, opened by this one', () => {
  let harness;
  let backend;
  before(async () => {
    harness = await serveHarness();
    backend = await startLiveBackend({ consoleOrigin: harness.origin, demo: true });
  });
  after(async () => {
    await backend?.close();
    await harness?.close();
  });

  it('moves the queue into records, however it is killed, and pushes every sale once', async (t) => {
    const owner = await backend.signIn(DEMO_OWNER);
    const profile = mkdtempSync(join(tmpdir(), 'kovrin-outbox-move-'));
    try {
      let saleIds;
      const writer = await spawnOnProfile(profile);
      try {
        const page = await openHarness(writer, harness.url);
        ({ saleIds } = await page.evaluate(
          ([count, sellerId]) => window.kovrinBench.writeEarlierOutbox(count, sellerId),
          [SALES, owner.seller._id ?? owner.seller.id],
        ));
      } finally {
        await writer.kill();
      }
      assert.equal(new Set(saleIds).size, SALES);

      // Each start first notes what the kill before it left, then loads and is killed.
      const layouts = [];
      const noteLayout = async (page, when) => {
        const layout = await page.evaluate(() => window.kovrinBench.outboxLayout());
        const whole = layout.whole === SALES && layout.records === 0;
        const moved = layout.whole === null && layout.records === SALES;
        assert.ok(whole || moved, `${when}: ${JSON.stringify(layout)} of ${SALES} sales`);
        layouts.push(whole ? 'whole' : 'moved');
      };
      for (const [round, delay] of KILL_AFTER_MS.entries()) {
        const browser = await spawnOnProfile(profile);
        try {
          const page = await openHarness(browser, harness.url);
          if (round > 0) await noteLayout(page, `after a kill ${KILL_AFTER_MS[round - 1]} ms in`);
          await page.evaluate(() => window.kovrinBench.startLoadingOutbox());
          // The moment of the kill is the point of this test, not a wait for something.
          await pause(delay);
        } finally {
          await browser.kill();
        }
      }

      const reader = await spawnOnProfile(profile);
      try {
        const page = await openHarness(reader, harness.url);
        await noteLayout(page, `after a kill ${KILL_AFTER_MS.at(-1)} ms in`);
        t.diagnostic(`the queue after each kill: ${layouts.join(', ')}`);
        // The first kill came before the move had committed: a later start redid it.
        assert.equal(layouts[0], 'whole', `the kills left it ${layouts.join(', ')}`);

        const pushed = [];
        page.on('request', (request) => {
          if (request.method() === 'POST' && request.url().endsWith('/sync/push')) {
            pushed.push(...request.postDataJSON().mutations.map((mutation) => mutation.id));
          }
        });
        const api = { apiBase: backend.apiBase, token: owner.token };
        const result = await page.evaluate((b) => window.kovrinBench.pushOutbox(b), api);
        assert.deepEqual(result.loadedIds, saleIds, 'the loaded queue, in its order');
        assert.equal(result.left, 0);
        assert.deepEqual(pushed, saleIds, 'each sale pushed once, in queue order');
        const layout = await page.evaluate(() => window.kovrinBench.outboxLayout());
        assert.deepEqual(layout, { whole: null, records: 0 });
      } finally {
        await reader.kill();
      }

      // On the backend's side: one order for each sale, none twice.
      const wanted = new Set(saleIds);
      const recorded = (await backendOrders(backend, owner.token))
        .map((order) => order.client_uuid)
        .filter((id) => wanted.has(id));
      assert.equal(recorded.length, SALES, `${recorded.length} orders for ${SALES} sales`);
      assert.equal(new Set(recorded).size, SALES);
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });
});
