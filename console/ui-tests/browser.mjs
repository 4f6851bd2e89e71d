// Shared set-up for the browser tests: Debian's Chromium, loopback only.
/* global document, HTMLInputElement, localStorage, window -- page.evaluate callbacks run in the browser */
import process from 'node:process';
import { URL } from 'node:url';
import { chromium } from 'playwright-core';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--no-first-run',
  '--disable-sync',
];

export function galleryUrl() {
  const url = process.env.KOVRIN_GALLERY_URL;
  if (url === undefined || url === '') {
    throw new Error('KOVRIN_GALLERY_URL is not set: run these tests with `npm run test:ui`.');
  }
  return url;
}

/** Debian's Chromium, headless; `args` are added to the usual switches. */
export function launchChromium({ args = [] } = {}) {
  return chromium.launch({
    executablePath: process.env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: [...CHROMIUM_ARGS, ...args],
  });
}

/**
 * A fresh page on the gallery, scrolled to one section. Requests leaving loopback are
 * refused, so a stray font or image URL fails the test instead of reaching the network.
 */
export async function openGallery(browser, { section, width = 1280, height = 800 } = {}) {
  const context = await browser.newContext({
    viewport: { width, height },
    reducedMotion: 'reduce',
  });
  await context.route('**/*', (route) => {
    const { hostname } = new URL(route.request().url());
    return hostname === '127.0.0.1' ? route.continue() : route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(new Error(message.text()));
  });
  await page.goto(section === undefined ? galleryUrl() : `${galleryUrl()}#${section}`);
  await page.locator('#root main').waitFor();
  if (section !== undefined) await page.locator(`#${section}`).scrollIntoViewIfNeeded();
  return { context, page, errors };
}

/** Describes the focused element, for assertions that name what has focus. */
export function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === null) return null;
    return {
      tag: element.tagName.toLowerCase(),
      label: element.getAttribute('aria-label'),
      text: element.textContent?.trim() ?? '',
      value: element instanceof HTMLInputElement ? element.value : null,
      rowIndex: element.getAttribute('aria-rowindex'),
    };
  });
}

export function consoleUrl() {
  const url = process.env.KOVRIN_CONSOLE_URL;
  if (url === undefined || url === '') {
    throw new Error('KOVRIN_CONSOLE_URL is not set: run these tests with `npm run test:ui`.');
  }
  return url;
}

/**
 * A fresh page on the built console at `path`, with its backend played by `answer`:
 * the console is pointed at `/api/v1` on its own origin, and every request there is
 * answered by `answer({ method, path, body })` with `{ status, body }` (JSON), or with
 * `{ status, contentType, text }`. Requests leaving loopback are refused.
 */
export async function openConsole(browser, { path = '/', answer, width = 1280, height = 800 }) {
  const origin = new URL(consoleUrl()).origin;
  const apiBase = `${origin}/api/v1`;
  const context = await browser.newContext({
    viewport: { width, height },
    reducedMotion: 'reduce',
  });
  await context.addInitScript((base) => {
    window.kovrinConfig = { apiBaseUrl: base };
  }, apiBase);
  await context.route('**/*', async (route) => {
    const request = route.request();
    const url = new URL(request.url());
    if (url.hostname !== '127.0.0.1') return route.abort();
    if (!request.url().startsWith(`${apiBase}/`)) return route.continue();
    const reply = await answer({
      method: request.method(),
      path: url.pathname.slice(new URL(apiBase).pathname.length),
      body: request.postDataJSON(),
    });
    return route.fulfill(
      reply.text === undefined
        ? {
            status: reply.status,
            contentType: 'application/json',
            body: JSON.stringify(reply.body),
          }
        : { status: reply.status, contentType: reply.contentType, body: reply.text },
    );
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(new URL(path, origin).href);
  return { context, page, errors };
}

/**
 * A fresh browser context for the console: the backend at `apiBase` handed to it as the
 * shell does, requests leaving loopback refused, and `session` (`{ token, seller, staff }`),
 * when given, in local storage before the console's first script runs.
 */
export async function newConsoleContext(
  browser,
  { apiBase, width = 1280, height = 800, session = null },
) {
  const context = await browser.newContext({
    viewport: { width, height },
    reducedMotion: 'reduce',
  });
  await context.addInitScript(
    ({ base, stored }) => {
      window.kovrinConfig = { apiBaseUrl: base };
      if (stored === null) return;
      localStorage.setItem('auth_token', stored.token);
      localStorage.setItem('seller_data', JSON.stringify(stored.seller));
      if (stored.staff) localStorage.setItem('staff_data', JSON.stringify(stored.staff));
    },
    { base: apiBase, stored: session },
  );
  await context.route('**/*', (route) => {
    const { hostname } = new URL(route.request().url());
    return hostname === '127.0.0.1' ? route.continue() : route.abort();
  });
  return context;
}

/**
 * A fresh page on the built console at `path`, talking to a real backend at `apiBase`
 * (see live-backend.mjs). Requests leaving loopback are refused. `apiRequests` lists the
 * backend requests the page made and `apiResponses` the answers it got (their headers, so
 * an event stream counts once it is open), as `{ method, path }` and
 * `{ method, path, status }` with the path under `apiBase`.
 */
export async function openLiveConsole(
  browser,
  { apiBase, path = '/', width = 1280, height = 800 },
) {
  const origin = new URL(consoleUrl()).origin;
  const context = await newConsoleContext(browser, { apiBase, width, height });
  const page = await context.newPage();
  const errors = [];
  const apiRequests = [];
  const apiResponses = [];
  const underApi = (request) =>
    request.url().startsWith(`${apiBase}/`)
      ? { method: request.method(), path: request.url().slice(apiBase.length) }
      : null;
  page.on('pageerror', (error) => errors.push(error));
  page.on('request', (request) => {
    const seen = underApi(request);
    if (seen !== null) apiRequests.push(seen);
  });
  page.on('response', (response) => {
    const seen = underApi(response.request());
    if (seen !== null) apiResponses.push({ ...seen, status: response.status() });
  });
  await page.goto(new URL(path, origin).href);
  return { context, page, errors, apiRequests, apiResponses };
}
