// A real kovrin-backend process for the browser tests, and the steps every live test
// shares: loopback only, a database of its own in a temporary folder, quick password
// hashing, the console's origin allowed; optionally the demo shop. Around it: sessions
// opened through the sign-in API or through the screens, a console page opened already
// signed in, the payout prompt put off, and the screenshots a run leaves for review.
/* global document, IDBKeyRange, indexedDB, localStorage, window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { constants } from 'node:fs';
import { access, mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import process from 'node:process';
import { clearTimeout, setTimeout } from 'node:timers';
import { setTimeout as delay } from 'node:timers/promises';
import { URL } from 'node:url';
import { consoleUrl, openLiveConsole } from './browser.mjs';
import { consoleRoot } from './gallery-server.mjs';

export const DEMO_OWNER = 'demo.owner@kovrin.test';
export const DEMO_STAFF = 'demo.staff@kovrin.test';
export const DEMO_PASSWORD = process.env.KOVRIN_DEMO_PASSWORD || 'Kovrin-Demo-2026!';
export const DEMO_STORE = 'Mama Mboga Fresh';

export const DESKTOP = { width: 1280, height: 800 };
export const PHONE = { width: 390, height: 844 };

const LISTENING = /listening on (http:\/\/127\.0\.0\.1:(\d+))\/api\/v1/;
const START_DEADLINE_MS = 60_000;
const STOP_GRACE_MS = 5_000;

/** Polls `probe` until it yields a truthy value; the failure names what was awaited. */
export async function until(what, probe, timeoutMs = 20_000) {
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

/** The binary named by KOVRIN_BACKEND_BINARY, else the one `make build` leaves in build/bin. */
export function backendBinary() {
  const named = process.env.KOVRIN_BACKEND_BINARY;
  return named !== undefined && named !== ''
    ? resolve(named)
    : resolve(consoleRoot, '../build/bin/kovrin-backend');
}

/** Processes still running, stopped if the test process ends without its after() hooks. */
const running = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});

function exited(child) {
  return new Promise((resolveExit) => {
    if (child.exitCode !== null || child.signalCode !== null) resolveExit();
    else child.once('exit', () => resolveExit());
  });
}

/** Starts the binary and resolves with its base address once it says it is listening. */
function launch(binary, args) {
  // The demo shop's accounts take their password from the environment.
  const child = spawn(binary, args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, KOVRIN_DEMO_PASSWORD: DEMO_PASSWORD },
  });
  running.add(child);
  child.once('exit', () => running.delete(child));
  let output = '';
  return new Promise((resolveStart, reject) => {
    const fail = (why) => {
      clearTimeout(deadline);
      child.kill('SIGKILL');
      reject(new Error(`kovrin-backend (${binary} ${args.join(' ')}) ${why}:\n${output}`));
    };
    const deadline = setTimeout(() => {
      fail(`printed no address within ${START_DEADLINE_MS / 1000} s`);
    }, START_DEADLINE_MS);
    const read = (chunk) => {
      output += chunk.toString();
      const match = LISTENING.exec(output);
      if (match === null) return;
      clearTimeout(deadline);
      child.stdout.off('data', read);
      child.stderr.off('data', read);
      // Keep the pipes drained so a chatty server never blocks on a full pipe.
      child.stdout.resume();
      child.stderr.resume();
      child.off('exit', onExit);
      resolveStart({ child, origin: match[1], port: Number(match[2]) });
    };
    const onExit = (code, signal) => {
      fail(`exited at start (${signal ?? `code ${code}`})`);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', onExit);
    child.once('error', (error) => {
      fail(`could not be started: ${error.message}`);
    });
  });
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const done = exited(child);
  child.kill('SIGTERM');
  const outcome = await Promise.race([done.then(() => 'stopped'), delay(STOP_GRACE_MS)]);
  if (outcome !== 'stopped') {
    child.kill('SIGKILL');
    await done;
  }
}

/**
 * JSON over HTTP to `url`, with the bearer token when given. Resolves with the status and
 * the parsed body (null when the body is not JSON).
 */
export async function requestJson(url, { method = 'GET', body, token } = {}) {
  const headers = { Accept: 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  const response = await globalThis.fetch(url, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed = null;
  try {
    parsed = JSON.parse(text);
  } catch {
    // Not JSON: the caller sees null.
  }
  return { status: response.status, body: parsed };
}

/**
 * Starts kovrin-backend on a free loopback port with a fresh database, allowing
 * `consoleOrigin` (the origin the console under test is served from; by default the
 * built console's) to call it. With `demo`, the database is seeded with the demo shop
 * (accounts DEMO_OWNER and DEMO_STAFF, password DEMO_PASSWORD). `mpesaDelayMs` shortens
 * the wait before a simulated M-Pesa prompt is paid.
 *
 * Resolves with:
 * - `apiBase`: the API's base address (`http://127.0.0.1:PORT/api/v1`);
 * - `origin`: the server's own origin, under which the development pages live;
 * - `api(method, path, { body, token })`: a JSON request to a path under `apiBase`;
 * - `mailbox(email)`: the messages the development mailbox holds for `email`;
 * - `newestCode(email, notBefore = 0)`: waits for the newest one-time code the development
 *   mailbox holds for `email`, sent at `notBefore` (milliseconds since the epoch) or later;
 * - `signIn(email, password = DEMO_PASSWORD)`: a session opened through the sign-in API
 *   (password, e-mailed code, code check), as `{ token, seller, staff }`;
 * - `registerSeller({ email, password, storeName })`: a store owner created over HTTP
 *   the way the registration wizard does it, resolving with `{ token, seller }`;
 * - `stop()`: ends the process (the database stays); `running()` says whether it runs;
 * - `restart()`: starts it again on the same database and the same port, so that pages
 *   pointed at `apiBase` reach it again;
 * - `close()`: stops it and removes the database.
 */
export async function startLiveBackend({
  consoleOrigin = new URL(consoleUrl()).origin,
  demo = false,
  mpesaDelayMs,
} = {}) {
  if (typeof consoleOrigin !== 'string' || consoleOrigin === '') {
    throw new Error(`startLiveBackend needs the console's origin, got ${String(consoleOrigin)}`);
  }
  const binary = backendBinary();
  try {
    await access(binary, constants.X_OK);
  } catch {
    throw new Error(
      `kovrin-backend is missing or not executable at ${binary}: build it with \`make build\` ` +
        'in the repository root, or name another binary in KOVRIN_BACKEND_BINARY.',
    );
  }
  const folder = await mkdtemp(join(tmpdir(), 'kovrin-live-'));
  const database = join(folder, 'backend.db');
  const argumentsFor = (port) => [
    ...(demo ? ['--demo'] : []),
    '--port',
    String(port),
    '--db',
    database,
    '--password-iterations',
    '1000',
    '--etims-delay-ms',
    '300',
    ...(mpesaDelayMs === undefined ? [] : ['--mpesa-delay-ms', String(mpesaDelayMs)]),
    '--cors-origin',
    consoleOrigin,
  ];

  let current;
  try {
    current = await launch(binary, argumentsFor(0));
  } catch (error) {
    await rm(folder, { recursive: true, force: true });
    throw error;
  }
  const { origin, port } = current;
  const apiBase = `${origin}/api/v1`;

  const api = (method, path, options = {}) =>
    requestJson(`${apiBase}${path}`, { ...options, method });

  async function mailbox(email) {
    const answer = await requestJson(`${origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
    if (answer.status !== 200) {
      throw new Error(`The development mailbox answered ${answer.status} for ${email}`);
    }
    return answer.body?.messages ?? [];
  }

  async function newestCode(email, notBefore = 0) {
    return until(`a sign-in code for ${email}`, async () => {
      const message = (await mailbox(email)).find(
        (entry) => typeof entry.code === 'string' && Date.parse(entry.sent_at) >= notBefore,
      );
      return message?.code;
    });
  }

  async function signIn(email, password = DEMO_PASSWORD) {
    const askedAt = Date.now() - 1000;
    const login = await api('POST', '/auth/login', { body: { email, password } });
    if (login.status !== 200) {
      throw new Error(`Signing ${email} in failed: ${login.status} ${JSON.stringify(login.body)}`);
    }
    await api('POST', '/auth/send-login-code', { body: { email } });
    const code = await newestCode(email, askedAt);
    const verified = await api('POST', '/auth/verify-login-code', { body: { email, code } });
    if (verified.status !== 200) {
      throw new Error(`The code for ${email} was refused: ${JSON.stringify(verified.body)}`);
    }
    return { token: login.body.token, seller: login.body.seller, staff: login.body.staff ?? null };
  }

  async function registerSeller({ email, password, storeName }) {
    const askedAt = Date.now() - 1000;
    await api('POST', '/auth/send-verification-code', { body: { email } });
    await api('POST', '/auth/verify-email', {
      body: { email, code: await newestCode(email, askedAt) },
    });
    const answer = await api('POST', '/auth/register', {
      body: {
        email,
        password,
        first_name: 'Wanjiku',
        last_name: 'Kamau',
        store_name: storeName,
        country: 'Kenya',
        category: 'food',
        sales_channels: ['inperson'],
        experience_level: 'selling',
      },
    });
    if (answer.status !== 200 && answer.status !== 201) {
      throw new Error(
        `Registering ${email} failed: ${answer.status} ${JSON.stringify(answer.body)}`,
      );
    }
    return { token: answer.body.token, seller: answer.body.seller };
  }

  const stop = async () => {
    await stopProcess(current.child);
  };

  const running = () => current.child.exitCode === null && current.child.signalCode === null;

  const restart = async () => {
    await stop();
    // The same port, so that a page holding the old address finds the server again.
    current = await launch(binary, argumentsFor(port));
  };

  const close = async () => {
    await stop();
    await rm(folder, { recursive: true, force: true });
  };

  return {
    apiBase,
    origin,
    api,
    mailbox,
    newestCode,
    signIn,
    registerSeller,
    stop,
    running,
    restart,
    close,
  };
}

/** Types the e-mailed code into the six code boxes, starting at the first. */
export async function enterCode(page, code) {
  await page.getByRole('textbox', { name: 'Digit 1 of 6' }).click();
  await page.keyboard.type(code);
}

/** From the sign-in screen: the e-mail address, then the password, then "Sign In". */
export async function enterPassword(page, { email, password }) {
  await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
  await page.getByLabel('Email address').fill(email);
  await page.getByRole('button', { name: 'Continue', exact: true }).click();
  await page.getByRole('heading', { name: 'Enter your password' }).waitFor();
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/**
 * Signs in through the screens of a page showing the sign-in screen: password, then the
 * e-mailed code from the development mailbox. Resolves once the page has left /login.
 */
export async function signInOnScreen(
  page,
  backend,
  { email = DEMO_OWNER, password = DEMO_PASSWORD } = {},
) {
  const askedAt = Date.now() - 1000;
  await enterPassword(page, { email, password });
  await page.getByRole('heading', { name: 'Verify your email' }).waitFor();
  await enterCode(page, await backend.newestCode(email, askedAt));
  await until('the signed-in frame', async () => new URL(page.url()).pathname !== '/login');
}

/**
 * A console page on the real backend with `session` (`{ token, seller, staff }`) stored
 * as a restart finds it (written once before the console starts, so signing out sticks),
 * opened at `path` and at the given `width` and `height`.
 */
export async function openSignedIn(browser, backend, session, { path = '/', ...size } = {}) {
  const opened = await openLiveConsole(browser, {
    apiBase: backend.apiBase,
    path: '/404-before-sign-in',
    ...size,
  });
  await opened.page.evaluate(
    ({ token, seller, staff }) => {
      localStorage.clear();
      localStorage.setItem('auth_token', token);
      localStorage.setItem('seller_data', JSON.stringify(seller));
      if (staff !== null) localStorage.setItem('staff_data', JSON.stringify(staff));
    },
    { token: session.token, seller: session.seller, staff: session.staff ?? null },
  );
  await opened.page.goto(new URL(path, opened.page.url()).href);
  return opened;
}

/**
 * Closes the browser contexts of pages from openLiveConsole or openSignedIn (undefined
 * entries are skipped), then fails if any of those pages threw.
 */
export async function closePages(pages) {
  const open = pages.filter((opened) => opened !== undefined);
  await Promise.all(open.map((opened) => opened.context.close()));
  assert.deepEqual(
    open.flatMap((opened) => opened.errors),
    [],
    'the page threw',
  );
}

/**
 * Replaces the print dialog in every frame of the context's pages, the print frame included:
 * each document sent to print is kept in the top window's `kovrinTestPrinted`. A real print
 * dialog in headless Chromium can hold the page for many seconds on a busy machine.
 */
export async function stubPrintDialog(context) {
  await context.addInitScript(() => {
    window.print = () => {
      const top = window.top ?? window;
      top.kovrinTestPrinted = [
        ...(top.kovrinTestPrinted ?? []),
        document.documentElement.outerHTML,
      ];
    };
  });
}

/** Closes the browser and the backend of a suite, those of them that were started. */
export async function closeAll(...started) {
  for (const thing of started) await thing?.close();
}

/**
 * Puts the payout prompt off for `seller` on this device, as "Later" does, so that it covers
 * nothing on the screen under test: the prompt may still be on its way (it waits for the
 * payout settings) or never come (a store with a payout method, or no payout screen yet).
 * Resolves once the frame is up, so that keys pressed next reach the frame's screen.
 */
export async function dismissPayoutPrompt(page, seller) {
  await page.locator('.app-frame').first().waitFor();
  await page.evaluate((sellerId) => {
    let later = [];
    try {
      const stored = JSON.parse(localStorage.getItem('payout_prompt_later') ?? '[]');
      if (Array.isArray(stored)) later = stored;
    } catch {
      // An unreadable list is replaced, as the console does.
    }
    if (!later.includes(sellerId)) {
      localStorage.setItem('payout_prompt_later', JSON.stringify([...later, sellerId]));
    }
  }, seller?._id ?? '');
  const prompt = page.getByRole('dialog', { name: 'Set up your M-Pesa payouts' });
  if (await prompt.isVisible()) {
    await prompt.getByRole('button', { name: 'Later' }).click();
    await prompt.waitFor({ state: 'detached' });
  }
}

/** Where the review screenshots go: KOVRIN_SCREENSHOT_DIR, else build/screenshots/console. */
export function screenshotDir() {
  const named = process.env.KOVRIN_SCREENSHOT_DIR;
  return named !== undefined && named !== ''
    ? resolve(named)
    : resolve(consoleRoot, '../build/screenshots/console');
}

/**
 * Saves the viewport as `<name>-<width>x<height>.png` once fonts, images and animations
 * have settled, so the picture shows what a seller sees.
 */
export async function shoot(page, name, { fullPage = false } = {}) {
  const folder = screenshotDir();
  await mkdir(folder, { recursive: true });
  const { width, height } = page.viewportSize();
  // No hover left on whatever the test pressed last.
  await page.mouse.move(0, 0);
  await page.evaluate(() => document.fonts.ready);
  // Loading placeholders give way to the data before the picture is taken.
  await page.waitForFunction(() => document.querySelector('.k-skeleton') === null);
  const file = join(folder, `${name}${fullPage ? '-full' : ''}-${width}x${height}.png`);
  if (!fullPage) {
    await page.screenshot({ path: file, animations: 'disabled' });
    return;
  }
  // The frame scrolls its content area, not the document: the window is made as tall as
  // the screen for the picture, then given back its size.
  const overflow = await page.evaluate(() => {
    const area = document.querySelector('.app-frame__content');
    return area === null ? 0 : area.scrollHeight - area.clientHeight;
  });
  await page.setViewportSize({ width, height: height + overflow });
  await page.screenshot({ path: file, animations: 'disabled' });
  await page.setViewportSize({ width, height });
}

/**
 * Shoots the screen at DESKTOP and at PHONE size, awaiting `ready(page)` after each
 * resize (the narrow frame lays the screen out afresh), then gives the window back its
 * size.
 */
export async function shootPair(page, name, ready = async () => {}) {
  const size = page.viewportSize();
  for (const { width, height } of [DESKTOP, PHONE]) {
    await page.setViewportSize({ width, height });
    await ready(page);
    await shoot(page, name);
  }
  await page.setViewportSize(size);
}

// The console's sync storage: IndexedDB database "kovrin-sync", object store "kv", the
// full key text as key and JSON text as value. `name` is the key after `kovrin.sync.`.
// A sync table (`table.<name>`) is stored one record per row in the object store "rows"
// (key [table, id], value { id, at, text }, loaded in the order of `at`); for it these
// read and write the table as `{ rows }`, the value earlier builds kept under that key.
// The outbox (`outbox`) is stored one record per entry in the object store "outbox" (key
// the entry's id, value { id, at, text }, in the order of `at`); for it these read and
// write the queue as the list earlier builds kept under that key.
const TABLE_NAME = /^table\.(.+)$/;
const OUTBOX = 'outbox';

export function readSyncKey(page, name) {
  return page.evaluate(
    async ({ key, table, outbox }) => {
      const db = await new Promise((done, fail) => {
        const opening = indexedDB.open('kovrin-sync');
        opening.onsuccess = () => done(opening.result);
        opening.onerror = () => fail(opening.error);
      });
      const request = (store, read) =>
        new Promise((done, fail) => {
          const reading = read(db.transaction(store, 'readonly').objectStore(store));
          reading.onsuccess = () => done(reading.result);
          reading.onerror = () => fail(reading.error);
        });
      try {
        if (outbox && db.objectStoreNames.contains('outbox')) {
          const records = await request('outbox', (store) => store.getAll());
          records.sort((a, b) => a.at - b.at || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
          if (records.length > 0) return records.map((record) => JSON.parse(record.text));
        }
        if (table !== null && db.objectStoreNames.contains('rows')) {
          // Row records, then packs of rows (a pull's, key [table, [number]], in number
          // order). A row's record is newer than any pack's entry of it.
          const stored = await request('rows', (rows) =>
            rows.getAll(IDBKeyRange.bound([table], [table, [Infinity]])),
          );
          const current = new Map();
          for (const pack of stored.filter((value) => Array.isArray(value.ids))) {
            pack.ids.forEach((id, index) => {
              current.set(id, { at: pack.ats[index], text: pack.texts[index] });
            });
          }
          for (const record of stored.filter((value) => !Array.isArray(value.ids))) {
            if (record.removed === true) current.delete(record.id);
            else current.set(record.id, record);
          }
          if (stored.length > 0) {
            const records = [...current.values()].sort((a, b) => a.at - b.at);
            return { rows: records.map((record) => JSON.parse(record.text)) };
          }
        }
        if (!db.objectStoreNames.contains('kv')) return null;
        const text = await request('kv', (kv) => kv.get(key));
        // Large tables were stored as a Blob of the same JSON text.
        if (typeof text?.text === 'function') return JSON.parse(await text.text());
        return typeof text === 'string' ? JSON.parse(text) : null;
      } finally {
        // An open connection would hold up the console's own version upgrade.
        db.close();
      }
    },
    {
      key: `kovrin.sync.${name}`,
      table: TABLE_NAME.exec(name)?.[1] ?? null,
      outbox: name === OUTBOX,
    },
  );
}

export function writeSyncKey(page, name, value) {
  return page.evaluate(
    async ({ key, table, outbox, text }) => {
      const db = await new Promise((done, fail) => {
        const opening = indexedDB.open('kovrin-sync');
        opening.onsuccess = () => done(opening.result);
        opening.onerror = () => fail(opening.error);
      });
      try {
        const intoRows = table !== null && db.objectStoreNames.contains('rows');
        const intoOutbox = outbox && db.objectStoreNames.contains('outbox');
        await new Promise((done, fail) => {
          const stores = intoRows ? 'rows' : intoOutbox ? ['kv', 'outbox'] : 'kv';
          const writing = db.transaction(stores, 'readwrite', { durability: 'strict' });
          writing.oncomplete = () => done();
          writing.onerror = () => fail(writing.error);
          if (intoOutbox) {
            const records = writing.objectStore('outbox');
            records.clear();
            JSON.parse(text).forEach((entry, at) => {
              records.put({ id: entry.id, at, text: JSON.stringify(entry) }, entry.id);
            });
            writing.objectStore('kv').delete(key);
            return;
          }
          if (!intoRows) {
            writing.objectStore('kv').put(text, key);
            return;
          }
          const rows = writing.objectStore('rows');
          rows.delete(IDBKeyRange.bound([table], [table, [Infinity]]));
          JSON.parse(text).rows.forEach((row, at) => {
            rows.put({ id: row._id, at, text: JSON.stringify(row) }, [table, row._id]);
          });
        });
      } finally {
        db.close();
      }
    },
    {
      key: `kovrin.sync.${name}`,
      table: TABLE_NAME.exec(name)?.[1] ?? null,
      outbox: name === OUTBOX,
      text: JSON.stringify(value),
    },
  );
}
