// What the network-fault tests and the recovery benchmark share: the till opened through
// the fault proxy, a cash sale timed inside the page, the backend's own count of a sale,
// and one fault played from start to recovery with the figures it yields.
/* global document, performance, requestAnimationFrame, MutationObserver, KeyboardEvent, window -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';
import { launchChromium } from './browser.mjs';
import { startFaultProxy } from './fault-proxy.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  readSyncKey,
  requestJson,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import { closeTill, demoProducts, openTill, scannableProduct } from './till-support.mjs';

/** How long after the link is back every sale must be on the backend. */
export const RECOVERY_BOUND_MS = 10_000;
/** How long the cashier may wait from "Confirm cash" to "New sale". */
export const CASHIER_BOUND_MS = 150;
/** How long a frozen backend may look online. */
export const OFFLINE_BOUND_MS = 5_000;
/** Awaited conditions give up only well past their bound, so a miss is measured. */
const GIVE_UP_MS = 90_000;

/** The till at /pos talking to the backend through `proxy`, with a marker a reload loses. */
export async function openTillThroughProxy(browser, backend, proxy, session) {
  const opened = await openTill(
    browser,
    { ...backend, apiBase: proxy.apiBase(backend.apiBase) },
    session,
    DESKTOP,
  );
  await opened.page.evaluate(() => {
    window.kovrinFaultRun = 'same page';
  });
  return opened;
}

/** True while the page is the one opened, not reloaded nor navigated away. */
export const notReloaded = (page) => page.evaluate(() => window.kovrinFaultRun === 'same page');

/** The till's status dot: "Online", "Offline" or "Forced offline". */
export const tillStatus = (page) => page.locator('.pos-status').first().innerText();

const orderRows = async (page) => (await readSyncKey(page, 'table.orders'))?.rows ?? [];

/** The client ids of the sales in the till's orders table. */
export async function localSaleIds(page) {
  return new Set((await orderRows(page)).map((row) => row.client_uuid).filter(Boolean));
}

/**
 * One cash sale of `product` at the till: scan, "CHARGE", cash, "Exact", then "Confirm
 * cash" timed inside the page up to the frame that shows "New sale", then "New sale".
 * Resolves with the cashier's wait in milliseconds.
 */
export async function sellCash(page, product) {
  const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  // The scanner's burst played inside the page, so a busy machine cannot stretch it.
  await page.evaluate((keys) => {
    for (const key of [...keys, 'Enter']) {
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    }
  }, product.barcode);
  await until('the scanned line', async () => (await lines.count()) === 1, GIVE_UP_MS);
  await page.getByRole('button', { name: /^CHARGE/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Charge' });
  await sheet.getByRole('radio', { name: /^Cash/ }).click();
  await sheet.getByRole('button', { name: 'Exact' }).click();
  await sheet.getByRole('button', { name: /^Confirm cash/ }).waitFor();
  const waited = await page.evaluate(
    () =>
      new Promise((done) => {
        const dialog = document.querySelector('[role="dialog"]');
        const buttons = () => [...(dialog ?? document).querySelectorAll('button')];
        const confirm = buttons().find((b) => b.textContent.trim().startsWith('Confirm cash'));
        const shown = () => buttons().some((b) => b.textContent.trim() === 'New sale');
        const started = performance.now();
        const finish = () => {
          observer.disconnect();
          // The frame that paints it.
          requestAnimationFrame(() => done(performance.now() - started));
        };
        const observer = new MutationObserver(() => {
          if (shown()) finish();
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        confirm.click();
        if (shown()) finish();
      }),
  );
  await sheet.getByRole('button', { name: 'New sale' }).click();
  await sheet.waitFor({ state: 'detached' });
  return waited;
}

/** How many times each of `ids` is among the backend's orders. */
export async function backendCounts(backend, token, ids) {
  const counts = new Map([...ids].map((id) => [id, 0]));
  for (let page = 1; ; page += 1) {
    const answer = await requestJson(`${backend.apiBase}/orders?limit=200&page=${page}`, {
      token,
    });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    for (const order of answer.body.orders) {
      if (counts.has(order.client_uuid)) {
        counts.set(order.client_uuid, counts.get(order.client_uuid) + 1);
      }
    }
    if (page >= answer.body.pages) return counts;
  }
}

/** Renames `productId` on the backend itself, as the back office on another device would. */
export async function renameOnBackend(backend, token, productId, title) {
  const current = await requestJson(`${backend.apiBase}/products/${productId}`, { token });
  assert.equal(current.status, 200, JSON.stringify(current.body));
  const saved = await requestJson(`${backend.apiBase}/products/${productId}`, {
    method: 'PUT',
    token,
    body: { ...(current.body.product ?? current.body), title },
  });
  assert.equal(saved.status, 200, JSON.stringify(saved.body));
}

const outboxLength = async (page) => ((await readSyncKey(page, 'outbox')) ?? []).length;

/**
 * Plays `mode` on `proxy` for `durationMs` while `sales` cash sales are made, spread over
 * it, then passes traffic again and measures the recovery:
 * - `waits`: the cashier's wait per sale (ms);
 * - `offlineAfterMs`: from the fault's start to the till showing "Offline" (null if it
 *   never did while the fault lasted);
 * - `arrivedMs`: from recovery to every sale on the backend; `emptyMs`: to an empty outbox;
 * - `renamedMs`: from a product renamed on the backend after recovery to the till's grid
 *   showing it; `counts`: how many times the backend has each sale; `reloaded`.
 * Gives up on a figure only long past its bound, so a miss is reported with its time.
 */
export async function playFault({
  page,
  proxy,
  backend,
  token,
  product,
  mode,
  durationMs,
  sales,
  rename,
}) {
  const before = await localSaleIds(page);
  const started = Date.now();
  proxy.setMode(mode);
  let offlineAfterMs = null;
  let watching = true;
  const watcher = (async () => {
    while (watching && offlineAfterMs === null) {
      if ((await tillStatus(page).catch(() => '')) === 'Offline') {
        offlineAfterMs = Date.now() - started;
      }
      await delay(100);
    }
  })();
  const waits = [];
  for (let n = 0; n < sales; n += 1) {
    waits.push(await sellCash(page, product));
    // The next sale when its share of the fault has passed: sales spread over all of it.
    const next = started + ((n + 1) * durationMs) / sales;
    if (n + 1 < sales && Date.now() < next) await delay(next - Date.now());
  }
  const ids = await until(
    `the ${sales} sales in the till's orders table`,
    async () => {
      const now = await localSaleIds(page);
      const added = [...now].filter((id) => !before.has(id));
      return added.length >= sales ? added : undefined;
    },
    GIVE_UP_MS,
  );
  if (Date.now() < started + durationMs) await delay(started + durationMs - Date.now());
  watching = false;
  await watcher;

  proxy.setMode({ kind: 'pass' });
  const recovered = Date.now();
  const outcome = {
    waits,
    offlineAfterMs,
    arrivedMs: null,
    emptyMs: null,
    renamedMs: rename === undefined ? undefined : null,
  };
  try {
    await until(
      'every sale on the backend',
      async () => [...(await backendCounts(backend, token, ids)).values()].every((c) => c > 0),
      GIVE_UP_MS,
    );
    outcome.arrivedMs = Date.now() - recovered;
    await until('an empty outbox', async () => (await outboxLength(page)) === 0, GIVE_UP_MS);
    outcome.emptyMs = Date.now() - recovered;
  } catch (error) {
    outcome.error = error.message;
  }
  if (rename !== undefined) {
    const renamedAt = Date.now();
    await renameOnBackend(backend, token, product._id, rename);
    try {
      await page
        .getByRole('list', { name: 'Products' })
        .getByText(rename)
        .first()
        .waitFor({ timeout: GIVE_UP_MS });
      outcome.renamedMs = Date.now() - renamedAt;
    } catch (error) {
      outcome.error = [outcome.error, error.message.split('\n')[0]].filter(Boolean).join('; ');
    }
  }
  outcome.counts = await backendCounts(backend, token, ids);
  outcome.reloaded = !(await notReloaded(page));
  // What the page left hanging on the dead link, and what it gave up on itself.
  outcome.held = proxy.log.filter(
    (entry) => entry.at >= started && (entry.outcome === 'held' || entry.outcome === 'aborted'),
  );
  return outcome;
}

const ms = (value) => (value === null || value === undefined ? 'never' : `${value} ms`);

/** One line of figures for the run's log. */
export function describeOutcome(name, outcome) {
  const waits = outcome.waits.map((w) => Math.round(w));
  const heldPaths = outcome.held.map(
    (entry) => `${entry.method} ${entry.path.split('?')[0]} (${entry.outcome})`,
  );
  return [
    `${name}:`,
    `cashier waits ${waits.join(', ')} ms (max ${Math.max(...waits)} ms);`,
    `offline after ${ms(outcome.offlineAfterMs)};`,
    `all sales on the backend ${ms(outcome.arrivedMs)} after recovery,`,
    `outbox empty ${ms(outcome.emptyMs)};`,
    `rename on the grid ${ms(outcome.renamedMs)};`,
    `unanswered by the proxy: ${heldPaths.length === 0 ? 'none' : heldPaths.join(', ')}`,
    outcome.error === undefined ? '' : `(${outcome.error})`,
  ].join(' ');
}

/** The properties every fault must keep; `offline` also demands "Offline" within its bound. */
export function assertRecovered(outcome, { offline = false } = {}) {
  for (const [id, count] of outcome.counts) {
    assert.equal(count, 1, `sale ${id} is on the backend ${count} times, not once`);
  }
  assert.equal(outcome.reloaded, false, 'the page was reloaded');
  assert.ok(
    outcome.arrivedMs !== null && outcome.arrivedMs <= RECOVERY_BOUND_MS,
    `every sale on the backend within ${RECOVERY_BOUND_MS} ms of recovery, took ${ms(outcome.arrivedMs)}`,
  );
  assert.ok(
    outcome.emptyMs !== null && outcome.emptyMs <= RECOVERY_BOUND_MS,
    `the outbox empty within ${RECOVERY_BOUND_MS} ms of recovery, took ${ms(outcome.emptyMs)}`,
  );
  if (outcome.renamedMs !== undefined && outcome.renamedMs !== null) {
    assert.ok(
      outcome.renamedMs <= RECOVERY_BOUND_MS,
      `the renamed product on the grid within ${RECOVERY_BOUND_MS} ms, took ${ms(outcome.renamedMs)}`,
    );
  } else if (outcome.renamedMs === null) {
    assert.fail(`the renamed product never reached the grid (${outcome.error ?? ''})`);
  }
  if (offline) {
    assert.ok(
      outcome.offlineAfterMs !== null && outcome.offlineAfterMs <= OFFLINE_BOUND_MS,
      `"Offline" within ${OFFLINE_BOUND_MS} ms of the fault, took ${ms(outcome.offlineAfterMs)}`,
    );
  }
  const slowest = Math.max(...outcome.waits);
  assert.ok(
    slowest < CASHIER_BOUND_MS,
    `the cashier waited ${Math.round(slowest)} ms at most, the bound is ${CASHIER_BOUND_MS} ms`,
  );
}

/**
 * The demo backend behind a fault proxy, a browser, the owner's session and a product a
 * scan adds: what every fault run needs. `close()` ends them all.
 */
export async function startFaultRig() {
  const backend = await startLiveBackend({ demo: true });
  const proxy = await startFaultProxy({ target: backend.origin });
  const browser = await launchChromium();
  const session = await backend.signIn(DEMO_OWNER);
  const product = scannableProduct(await demoProducts(backend, session.token), (p) => p.price > 0);
  assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
  return {
    backend,
    proxy,
    browser,
    session,
    product,
    async close() {
      await browser.close();
      await proxy.close();
      await backend.close();
    },
  };
}

/**
 * One fault played on a till of its own (so one fault's leftovers cannot explain
 * another's outcome), the proxy back to passing afterwards; resolves with the outcome.
 */
export async function playOnFreshTill(rig, { mode, durationMs, sales, rename }) {
  const { backend, proxy, browser, session, product } = rig;
  proxy.setMode({ kind: 'pass' });
  const opened = await openTillThroughProxy(browser, backend, proxy, session);
  try {
    return await playFault({
      page: opened.page,
      proxy,
      backend,
      token: session.token,
      product,
      mode,
      durationMs,
      sales,
      rename,
    });
  } finally {
    proxy.setMode({ kind: 'pass' });
    await closeTill(opened);
  }
}

/** One suite of faults against one rig, each played, described and checked. */
export function describeFaults(title, faults, { label, timeout } = {}) {
  describe(title, () => {
    let rig;
    before(async () => {
      rig = await startFaultRig();
    });
    after(() => rig?.close());

    for (const [index, fault] of faults.entries()) {
      it(`recovers by itself after ${fault.name}`, { timeout }, async (t) => {
        const outcome = await playOnFreshTill(rig, {
          ...fault,
          rename: `${rig.product.title.slice(0, 20)} ${label} ${index + 1}`,
        });
        t.diagnostic(describeOutcome(fault.name, outcome));
        assertRecovered(outcome, { offline: fault.offline === true });
      });
    }
  });
}
