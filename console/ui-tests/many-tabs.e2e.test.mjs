// Many console tabs of one browser against the real local backend, in Chromium. The
// browser allows six connections per host: a change-event stream per tab would leave the
// seventh tab waiting for a free connection, so the tabs share one stream, held by one of
// them and relayed to the others. And a start-up that cannot reach the backend says so.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, newConsoleContext } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_STORE,
  closeAll,
  dismissPayoutPrompt,
  startLiveBackend,
  until,
} from './live-backend.mjs';

const TABS = 7;
const DATA_WITHIN_MS = 2_000;
// Generous: a wait that ends early on what the test awaits, and only fails with a clear text.
const AWAIT_MS = 30_000;

const isStream = (request) => new URL(request.url()).pathname.endsWith('/sync/stream');
const isPull = (request) => new URL(request.url()).pathname.endsWith('/sync/pull');

/**
 * Keeps count of the browser context's open change-event streams: a stream is open from
 * its request until it fails, finishes, or its page closes.
 */
function watchStreams(context) {
  const open = new Map();
  let most = 0;
  let total = 0;
  const end = (request) => open.delete(request);
  context.on('request', (request) => {
    if (!isStream(request)) return;
    total += 1;
    const page = request.frame().page();
    open.set(request, page);
    most = Math.max(most, open.size);
    page.once('close', () => end(request));
  });
  context.on('requestfailed', end);
  context.on('requestfinished', end);
  return {
    most: () => most,
    total: () => total,
    holders: () => [...new Set(open.values())],
    /** The session tokens that the open streams carry. */
    tokens: () =>
      [...open.keys()].map((request) => new URL(request.url()).searchParams.get('token')),
  };
}

/** The number in the dashboard's "Orders" counter, once it matches `total`. */
function ordersCounter(page, total) {
  return page
    .locator('.dash-counter')
    .filter({ hasText: 'Orders' })
    .locator('.dash-counter__value')
    .filter({ hasText: new RegExp(`^${total.toLocaleString('en-KE')}\\D`) });
}

/** Records the products that `page` pulls; `bringing(id)` resolves once one was `id`. */
function pulledProducts(page, tab) {
  const seen = new Set();
  page.on('response', async (response) => {
    if (!isPull(response.request()) || response.status() !== 200) return;
    const body = await response.json().catch(() => null);
    for (const row of body?.changes?.products ?? []) seen.add(row._id);
  });
  return (id) => until(`tab ${tab} pulling the product ${id}`, () => seen.has(id), AWAIT_MS);
}

describe('seven console tabs of one browser on the real local backend, in Chromium', () => {
  let browser;
  let backend;
  let owner;

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
  });

  after(() => closeAll(browser, backend));

  const addProduct = async (title) => {
    const made = await backend.api('POST', '/products', {
      token: owner.token,
      body: { title, price: 120, status: 'active' },
    });
    assert.equal(made.status, 201, JSON.stringify(made.body));
    return made.body.product?._id ?? made.body._id;
  };

  it('shows every tab the shop within two seconds over one stream, relayed and handed over', async (t) => {
    const context = await newConsoleContext(browser, { apiBase: backend.apiBase, session: owner });
    try {
      const streams = watchStreams(context);
      const errors = [];
      const orders = await backend.api('GET', '/orders?limit=1', { token: owner.token });
      assert.equal(orders.status, 200, JSON.stringify(orders.body));

      const pages = [];
      const pulled = new Map();
      const times = [];
      for (let tab = 1; tab <= TABS; tab += 1) {
        const page = await context.newPage();
        page.on('pageerror', (error) => errors.push(error));
        pages.push(page);
        pulled.set(page, pulledProducts(page, tab));
        const started = Date.now();
        await page.goto(consoleUrl());
        await ordersCounter(page, orders.body.total).waitFor({ timeout: AWAIT_MS });
        times.push(Date.now() - started);
      }
      t.diagnostic(`navigation to the shop's figures, tab by tab: ${times.join(', ')} ms`);

      // Every tab has its figures, within the bound, the seventh too.
      for (const [index, ms] of times.entries()) {
        assert.ok(ms <= DATA_WITHIN_MS, `tab ${index + 1} took ${ms} ms: ${times.join(', ')}`);
      }
      assert.equal(streams.most(), 1, 'at most one change-event stream at any time');
      assert.equal(streams.total(), 1, 'one stream for all seven tabs');
      const [leader] = streams.holders();
      assert.ok(leader !== undefined, 'one tab holds the stream');

      // A change made through the API reaches a follower tab through the leader's stream.
      const follower = pages.findLast((page) => page !== leader);
      const stamp = Date.now();
      await pulled.get(follower)(await addProduct(`Relayed ${stamp}`));

      // The leader closes: another tab takes the stream, and still receives changes.
      const nextStream = context.waitForEvent('response', {
        predicate: (response) => isStream(response.request()) && response.status() === 200,
        timeout: AWAIT_MS,
      });
      await leader.close();
      const taken = await nextStream;
      const newLeader = taken.request().frame().page();
      assert.notEqual(newLeader, leader);
      assert.deepEqual(streams.holders(), [newLeader]);
      const remaining = pages.filter((page) => page !== leader);
      const later = await addProduct(`After the handover ${stamp}`);
      await Promise.all(remaining.map((page) => pulled.get(page)(later)));
      assert.equal(streams.most(), 1, 'still at most one change-event stream');
      assert.deepEqual(errors, [], 'no tab threw');
    } finally {
      await context.close();
    }
  });

  it('leaves no stream open for the old token when a follower tab signs out', async () => {
    const session = await backend.signIn(DEMO_OWNER);
    const context = await newConsoleContext(browser, { apiBase: backend.apiBase, session });
    try {
      const streams = watchStreams(context);
      const pages = [];
      for (let tab = 1; tab <= 3; tab += 1) {
        const page = await context.newPage();
        pages.push(page);
        await page.goto(consoleUrl());
        await page.locator('.app-frame').waitFor({ timeout: AWAIT_MS });
      }
      await until('the one stream of the session', () => streams.tokens().length === 1, AWAIT_MS);
      assert.deepEqual(streams.tokens(), [session.token]);
      const [leader] = streams.holders();
      const follower = pages.findLast((page) => page !== leader);

      await dismissPayoutPrompt(follower, session.seller);
      await follower.getByRole('button', { name: `Store: ${DEMO_STORE}` }).click();
      await follower.getByRole('menuitem', { name: 'Log out' }).click();
      const question = follower.getByRole('alertdialog', { name: 'Log out' });
      await question.getByRole('button', { name: 'Log out' }).click();
      await follower.waitForURL('**/login');

      await until(
        'no stream left open for the signed-out token',
        () => !streams.tokens().includes(session.token),
        AWAIT_MS,
      );
    } finally {
      await context.close();
    }
  });
});

describe('a console that cannot reach its backend at start-up, in Chromium', () => {
  let browser;
  let backend;
  let owner;
  // A loopback listener that takes connections and never answers: a backend that hangs.
  const silent = createServer(() => {});
  const sockets = new Set();
  silent.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
    await new Promise((listening) => silent.listen(0, '127.0.0.1', listening));
    await backend.stop();
  });

  after(async () => {
    for (const socket of sockets) socket.destroy();
    await new Promise((closed) => silent.close(closed));
    await closeAll(browser, backend);
  });

  for (const [name, apiBase, beforeAnyPullFailed] of [
    ['is stopped', () => backend.apiBase, false],
    [
      'takes connections and never answers',
      () => `http://127.0.0.1:${silent.address().port}/api/v1`,
      true,
    ],
  ]) {
    it(`says "No signal", not "Online", when the backend ${name}`, async () => {
      const context = await newConsoleContext(browser, { apiBase: apiBase(), session: owner });
      try {
        const page = await context.newPage();
        const failedPulls = [];
        page.on('requestfailed', (request) => {
          if (isPull(request)) failedPulls.push(request.failure()?.errorText);
        });
        await page.goto(consoleUrl());
        const toggle = page.getByRole('switch', { name: /^Offline mode: / });
        await page
          .getByRole('switch', { name: 'Offline mode: No signal' })
          .waitFor({ timeout: AWAIT_MS });
        assert.equal(await toggle.textContent(), 'No signal');
        await page.getByRole('button', { name: 'Offline', exact: true }).waitFor();
        if (beforeAnyPullFailed) {
          // Said while the first pull still waits, not only once its request times out.
          assert.deepEqual(failedPulls, []);
        }
      } finally {
        await context.close();
      }
    });
  }
});
