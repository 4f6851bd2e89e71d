// Sign-in, registration, session restore and offline sync in Chromium against a real
// kovrin-backend process (one per file).
/* global localStorage -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openLiveConsole } from './browser.mjs';
import {
  closeAll,
  closePages,
  enterCode,
  enterPassword,
  readSyncKey,
  startLiveBackend,
  until,
  writeSyncKey,
} from './live-backend.mjs';

const PASSWORD = 'Duka#2025-till';

const storedToken = (page) => page.evaluate(() => localStorage.getItem('auth_token'));
const storedSeller = (page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem('seller_data') ?? 'null'));

/**
 * A customer created on the till while the backend is away, as the outbox queues it: a
 * device-minted object id for the row, a time-ordered mutation id for the entry.
 */
function offlineCustomer(email) {
  const now = Date.now();
  const at = new Date(now).toISOString();
  const row = {
    first_name: 'Baraka',
    last_name: 'Otieno',
    email,
    _id:
      Math.floor(now / 1000)
        .toString(16)
        .padStart(8, '0') + randomBytes(8).toString('hex'),
    created_at: at,
    updated_at: at,
  };
  const entry = {
    id: `${now.toString(36).padStart(9, '0')}-${randomBytes(8).toString('hex')}`,
    table: 'customers',
    op: 'upsert',
    row,
    client_time: at,
    tries: 0,
    enqueued_at: now,
  };
  return { row, entry };
}

/**
 * Queues `row` the way the outbox does (the entry at the end of the queue, the row in its
 * table at once), straight in the page's storage. The running page does not see it; the
 * next load does.
 */
async function queueInStorage(page, { row, entry }) {
  const queue = (await readSyncKey(page, 'outbox')) ?? [];
  await writeSyncKey(page, 'outbox', [...queue, entry]);
  const table = (await readSyncKey(page, 'table.customers')) ?? { rows: [] };
  await writeSyncKey(page, 'table.customers', { rows: [...table.rows, row] });
}

const queuedEntry = async (page, id) =>
  ((await readSyncKey(page, 'outbox')) ?? []).find((entry) => entry.id === id);
const cachedCustomer = async (page, id) =>
  ((await readSyncKey(page, 'table.customers'))?.rows ?? []).find((row) => row._id === id);

describe('the console against the real local backend, in Chromium', () => {
  let browser;
  let backend;
  let session;

  const page = () => session.page;

  const open = async (path) => {
    session = await openLiveConsole(browser, { apiBase: backend.apiBase, path });
    return session.page;
  };

  /** The signed-in area shows the seller's store; no sign-in screen is in sight. */
  const expectSignedIn = async (storeName) => {
    await page().getByText(storeName).first().waitFor();
    assert.notEqual(new URL(page().url()).pathname, '/login');
    assert.equal(await page().getByRole('heading', { name: 'Welcome back' }).count(), 0);
  };

  /** A seller created over HTTP, then signed in through the screens of a fresh page. */
  const signedInSeller = async (email, storeName) => {
    const created = await backend.registerSeller({ email, password: PASSWORD, storeName });
    await open('/login');
    await enterPassword(page(), { email, password: PASSWORD });
    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
    await enterCode(page(), await backend.newestCode(email));
    await expectSignedIn(storeName);
    // The first pull against the backend has completed: the engine is running.
    await until('the first pull', async () => (await readSyncKey(page(), 'meta'))?.lastPulledAt);
    return created;
  };

  before(async () => {
    backend = await startLiveBackend();
    browser = await launchChromium();
  });

  afterEach(async () => {
    const closing = session;
    session = undefined;
    // A test that failed while the backend was down must not take the next ones with it.
    if (!backend.running()) await backend.restart();
    await closePages([closing]);
  });

  after(() => closeAll(browser, backend));

  it('registers through every step of the wizard and ends signed in', async () => {
    const email = 'amina@duka.co.ke';
    await open('/register');

    await page().getByRole('heading', { name: 'Start for free' }).waitFor();
    await page().getByLabel('Email address').fill(email);
    await page().getByRole('button', { name: 'Continue with email' }).click();

    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
    await enterCode(page(), await backend.newestCode(email));

    await page().getByRole('heading', { name: 'Tell us about yourself' }).waitFor();
    await page().getByLabel('First name').fill('Amina');
    await page().getByLabel('Last name').fill('Wanjiru');
    const next = () => page().getByRole('button', { name: 'Continue', exact: true }).click();
    await next();

    await page().getByRole('heading', { name: 'What will you be selling?' }).waitFor();
    await page().getByRole('radio', { name: 'Food & Beverages' }).click();
    await next();

    await page().getByRole('heading', { name: 'Where do you want to sell?' }).waitFor();
    await page().getByRole('checkbox', { name: 'In person' }).click();
    await page().getByRole('checkbox', { name: 'Online store' }).click();
    await next();

    await page().getByRole('heading', { name: 'What describes you best?' }).waitFor();
    await page().getByRole('radio', { name: "I'm already selling" }).click();
    await next();

    await page().getByRole('heading', { name: 'Name your store' }).waitFor();
    await page().getByLabel('Store name').fill('Duka la Amina');
    await page().getByPlaceholder('Search countries...').fill('keN');
    await page().getByRole('radio', { name: 'Kenya' }).click();
    await next();

    await page().getByRole('heading', { name: 'Secure your account' }).waitFor();
    await page().getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page().getByLabel('Confirm password').fill(PASSWORD);
    await page().getByLabel('M-Pesa phone (optional)').fill('0712 345 678');
    await page().getByRole('button', { name: 'Create account' }).click();

    await page().waitForURL('**/online-store/themes');
    const token = await storedToken(page());
    assert.ok(token, 'the session token is stored');
    assert.equal((await storedSeller(page()))?.email, email);

    // What the wizard collected reached the account, and the token is the account's.
    const profile = await backend.api('GET', '/sellers/me', { token });
    assert.equal(profile.status, 200);
    assert.deepEqual(
      {
        first_name: profile.body.first_name,
        last_name: profile.body.last_name,
        store_name: profile.body.store_name,
        country: profile.body.country,
        category: profile.body.category,
        sales_channels: [...profile.body.sales_channels].sort(),
        experience_level: profile.body.experience_level,
      },
      {
        first_name: 'Amina',
        last_name: 'Wanjiru',
        store_name: 'Duka la Amina',
        country: 'Kenya',
        category: 'food',
        sales_channels: ['inperson', 'online'],
        experience_level: 'selling',
      },
    );
    const payout = await backend.api('GET', '/sellers/me/payout-settings', { token });
    assert.equal(payout.status, 200);
    assert.equal(payout.body.payout_method, 'mpesa');
    assert.equal(payout.body.mpesa_phone, '254712345678');

    await page().goto(new URL('/', page().url()).href);
    await expectSignedIn('Duka la Amina');
  });

  it('signs an existing seller in with password and e-mailed code', async () => {
    const email = 'juma@kibanda.co.ke';
    const { seller } = await backend.registerSeller({
      email,
      password: PASSWORD,
      storeName: 'Kibanda cha Juma',
    });
    await open('/');
    await page().waitForURL('**/login');

    // A wrong password stays on the password step with the backend's own reason.
    await enterPassword(page(), { email, password: 'Wrong#pass1' });
    const refused = await backend.api('POST', '/auth/login', {
      body: { email, password: 'Wrong#pass1' },
    });
    await page().getByText(refused.body.error).first().waitFor();
    assert.equal(await storedToken(page()), null);

    await page().getByLabel('Password', { exact: true }).fill(PASSWORD);
    await page().getByRole('button', { name: 'Sign In' }).click();
    await page().getByRole('heading', { name: 'Verify your email' }).waitFor();
    assert.equal(await storedToken(page()), null, 'nothing is stored before the code');
    await enterCode(page(), await backend.newestCode(email));

    await expectSignedIn('Kibanda cha Juma');
    assert.equal(new URL(page().url()).pathname, '/');
    assert.equal((await storedSeller(page()))?._id, seller._id);
    const me = await backend.api('GET', '/sellers/me', { token: await storedToken(page()) });
    assert.equal(me.body?._id, seller._id, 'the stored token is a session of this seller');
    // The sign-in started the sync engine: it pulled from the backend.
    await until('the first pull', async () => (await readSyncKey(page(), 'meta'))?.lastPulledAt);
  });

  it('restores the session after a reload and refreshes the profile', async () => {
    const email = 'wanjiku@soko.co.ke';
    const { token } = await signedInSeller(email, 'Soko la Wanjiku');

    const renamed = await backend.api('PUT', '/sellers/me', {
      token,
      body: { store_name: 'Soko Jipya' },
    });
    assert.equal(renamed.status, 200, JSON.stringify(renamed.body));
    await page().reload();

    await expectSignedIn('Soko Jipya');
    assert.equal((await storedSeller(page()))?.store_name, 'Soko Jipya');
    assert.ok(await storedToken(page()));
  });

  it('works from its cache while the backend is down and pushes the queue once it is back', async () => {
    const { token } = await signedInSeller('otieno@maduka.co.ke', 'Maduka ya Otieno');

    // A customer added elsewhere reaches this console's cache through the change stream
    // (once it is open: the backend subscribes the till before it answers).
    await until('the change stream to open', () =>
      session.apiResponses.some(
        ({ path, status }) => path.startsWith('/sync/stream?') && status === 200,
      ),
    );
    const known = offlineCustomer('known@wateja.co.ke');
    const { id, table, op, row, client_time } = known.entry;
    const pushed = await backend.api('POST', '/sync/push', {
      token,
      body: { mutations: [{ id, table, op, row, client_time }] },
    });
    assert.equal(pushed.body?.results?.[0]?.status, 'ok', JSON.stringify(pushed.body));
    await until('the pushed customer in the cache', () => cachedCustomer(page(), known.row._id));

    await backend.stop();
    const offline = offlineCustomer('baraka@wateja.co.ke');
    await queueInStorage(page(), offline);
    await page().reload();

    await expectSignedIn('Maduka ya Otieno');
    assert.ok(await storedToken(page()), 'an unreachable backend does not end the session');
    assert.ok(await cachedCustomer(page(), known.row._id), 'the cache survives');
    const failed = await until('a failed push of the queued customer', async () => {
      const entry = await queuedEntry(page(), offline.entry.id);
      return entry !== undefined && entry.tries > 0 && entry;
    });
    assert.equal(typeof failed.last_error, 'string');
    assert.deepEqual(failed.row, offline.row);

    await backend.restart();
    await until(
      'the queue to drain',
      async () => (await queuedEntry(page(), offline.entry.id)) === undefined,
      40_000,
    );
    const onServer = await backend.api('GET', `/buyers/${offline.row._id}`, { token });
    assert.equal(onServer.status, 200, JSON.stringify(onServer.body));
    assert.equal(onServer.body.email, 'baraka@wateja.co.ke');
    assert.equal(onServer.body.first_name, 'Baraka');
  });

  it('holds the queue while forced offline and pushes it once switched back', async () => {
    const { token } = await signedInSeller('neema@vibanda.co.ke', 'Vibanda vya Neema');
    const offline = offlineCustomer('zawadi@wateja.co.ke');
    const onServer = () => backend.api('GET', `/buyers/${offline.row._id}`, { token });

    // The top bar's switch when the console shows one; else the stored flag, which the
    // console reads when it starts.
    const toggle = page().getByRole('switch', { name: /^Offline mode/ });
    const hasSwitch = (await toggle.count()) > 0;
    if (hasSwitch) {
      await toggle.click();
      await until('the switch to be stored', () => readSyncKey(page(), 'forced_offline'));
    } else {
      await writeSyncKey(page(), 'forced_offline', true);
    }
    await queueInStorage(page(), offline);
    session.apiRequests.length = 0;
    await page().reload();
    await expectSignedIn('Vibanda vya Neema');
    if (hasSwitch) {
      // The switch is on after the restart and counts the queued change.
      await page()
        .getByRole('switch', { name: /^Offline mode: Offline, 1 queued/, checked: true })
        .waitFor();
    }
    await page().waitForLoadState('networkidle');

    assert.deepEqual(session.apiRequests, [], 'forced offline sends nothing to the backend');
    assert.equal((await queuedEntry(page(), offline.entry.id))?.tries, 0);
    assert.equal((await onServer()).status, 404);

    if (hasSwitch) {
      await toggle.click();
    } else {
      await writeSyncKey(page(), 'forced_offline', false);
      await page().reload();
    }
    await until(
      'the queue to drain',
      async () => (await queuedEntry(page(), offline.entry.id)) === undefined,
    );
    assert.ok(
      session.apiRequests.some(({ method, path }) => method === 'POST' && path === '/sync/push'),
    );
    const pushed = await onServer();
    assert.equal(pushed.status, 200, JSON.stringify(pushed.body));
    assert.equal(pushed.body.email, 'zawadi@wateja.co.ke');
    await until('the switch to be stored off', async () => {
      return (await readSyncKey(page(), 'forced_offline')) === false;
    });
  });
});
