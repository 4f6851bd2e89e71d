// Helpers for the frame's browser tests against the real local backend with its demo shop:
// the backend process, sessions opened through its sign-in API, stored sessions for a
// page, and the screenshots every run leaves for review.
/* global document, localStorage -- page.evaluate callbacks run in the browser */
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import process from 'node:process';
import { clearTimeout, setTimeout } from 'node:timers';
import { setTimeout as delay } from 'node:timers/promises';
import { URL } from 'node:url';
import { consoleUrl, openLiveConsole } from './browser.mjs';
import { consoleRoot } from './gallery-server.mjs';
import { backendBinary, requestJson } from './live-backend.mjs';

export const DEMO_OWNER = 'demo.owner@kovrin.test';
export const DEMO_STAFF = 'demo.staff@kovrin.test';
export const DEMO_PASSWORD = process.env.KOVRIN_DEMO_PASSWORD || 'Kovrin-Demo-2026!';
export const DEMO_STORE = 'Mama Mboga Fresh';

export const DESKTOP = { width: 1280, height: 800 };
export const PHONE = { width: 390, height: 844 };

const LISTENING = /listening on (http:\/\/127\.0\.0\.1:\d+)\/api\/v1/;
const START_DEADLINE_MS = 60_000;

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

/**
 * Starts kovrin-backend with the demo shop on a free loopback port and a database of its
 * own, payments and tax receipts answering quickly. Resolves with `apiBase`, `api(method,
 * path, { body, token })`, `signIn(email)` (a session opened through the sign-in API:
 * password, e-mailed code from the development mailbox, code check) and `close()`.
 */
export async function startDemoBackend() {
  const folder = await mkdtemp(join(tmpdir(), 'kovrin-demo-'));
  const child = spawn(
    backendBinary(),
    [
      '--port',
      '0',
      '--db',
      join(folder, 'demo.db'),
      '--demo',
      '--password-iterations',
      '1000',
      '--etims-delay-ms',
      '300',
      '--mpesa-delay-ms',
      '300',
      '--cors-origin',
      new URL(consoleUrl()).origin,
    ],
    {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { ...process.env, KOVRIN_DEMO_PASSWORD: DEMO_PASSWORD },
    },
  );
  const killAtExit = () => child.kill('SIGKILL');
  process.on('exit', killAtExit);

  const origin = await new Promise((resolveStart, reject) => {
    let output = '';
    const fail = (why) => {
      clearTimeout(deadline);
      child.kill('SIGKILL');
      reject(new Error(`kovrin-backend --demo ${why}:\n${output}`));
    };
    const deadline = setTimeout(() => fail('printed no address in time'), START_DEADLINE_MS);
    const read = (chunk) => {
      output += chunk.toString();
      const match = LISTENING.exec(output);
      if (match === null) return;
      clearTimeout(deadline);
      child.off('exit', onExit);
      resolveStart(match[1]);
    };
    const onExit = (code, signal) => fail(`exited at start (${signal ?? `code ${code}`})`);
    // Read to the end, so a chatty server never blocks on a full pipe.
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', onExit);
    child.once('error', (error) => fail(`could not be started: ${error.message}`));
  });
  const apiBase = `${origin}/api/v1`;
  const api = (method, path, options = {}) =>
    requestJson(`${apiBase}${path}`, { ...options, method });

  async function newestCode(email, after) {
    return until(`a sign-in code for ${email}`, async () => {
      const answer = await requestJson(`${origin}/dev/mailbox?to=${encodeURIComponent(email)}`);
      const message = (answer.body?.messages ?? []).find(
        (entry) => typeof entry.code === 'string' && entry.sent_at >= after,
      );
      return message?.code;
    });
  }

  async function signIn(email) {
    const startedAt = new Date(Date.now() - 1000).toISOString();
    const login = await api('POST', '/auth/login', { body: { email, password: DEMO_PASSWORD } });
    if (login.status !== 200) {
      throw new Error(`Signing ${email} in failed: ${login.status} ${JSON.stringify(login.body)}`);
    }
    await api('POST', '/auth/send-login-code', { body: { email } });
    const code = await newestCode(email, startedAt);
    const verified = await api('POST', '/auth/verify-login-code', { body: { email, code } });
    if (verified.status !== 200) {
      throw new Error(`The code for ${email} was refused: ${JSON.stringify(verified.body)}`);
    }
    return { token: login.body.token, seller: login.body.seller, staff: login.body.staff ?? null };
  }

  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      await exited;
    }
    process.off('exit', killAtExit);
    await rm(folder, { recursive: true, force: true });
  };

  return { apiBase, origin, api, signIn, newestCode, close };
}

/**
 * A console page on the real backend with `session` stored as a restart finds it (written
 * once before the console starts, so signing out sticks), opened at `path`.
 */
export async function openWithSession(browser, backend, session, { path = '/', ...size } = {}) {
  const opened = await openLiveConsole(browser, {
    apiBase: backend.apiBase,
    path: '/404-before-sign-in',
    ...size,
  });
  await opened.page.evaluate(({ token, seller, staff }) => {
    localStorage.clear();
    localStorage.setItem('auth_token', token);
    localStorage.setItem('seller_data', JSON.stringify(seller));
    if (staff !== null) localStorage.setItem('staff_data', JSON.stringify(staff));
  }, session);
  await opened.page.goto(new URL(path, opened.page.url()).href);
  return opened;
}

/**
 * Answers the payout prompt with "Later" when the seller has no M-Pesa number (the demo
 * owner has none), so that it covers nothing in the screenshots.
 */
export async function dismissPayoutPrompt(page, seller) {
  if (typeof seller.mpesa_phone === 'string' && seller.mpesa_phone !== '') return;
  const prompt = page.getByRole('dialog', { name: 'Set up your M-Pesa payouts' });
  await prompt.getByRole('button', { name: 'Later' }).click();
  await prompt.waitFor({ state: 'detached' });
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
