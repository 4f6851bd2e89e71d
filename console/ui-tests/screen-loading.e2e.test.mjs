// Screens whose code loads on demand, in Chromium against the real local backend with its
// demo shop: the sign-in screen and the till come without any back-office code, a screen
// whose code is on its way shows a placeholder in its own place (the frame already up) and
// then the screen, and a screen whose code cannot be fetched says so with a reload instead
// of leaving the window blank.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { basename, join } from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, newConsoleContext } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  screenshotDir,
  shoot,
  startLiveBackend,
} from './live-backend.mjs';
import { firstPull } from './till-support.mjs';

/**
 * Each feature area that loads on demand (app/areas/<area>.ts is its chunk), a path that
 * shows one of its screens, and a class name only that screen renders: a string of the
 * screen's own code, to look for in what the first screens fetched.
 */
const AREAS = [
  { area: 'dashboard', path: '/', marker: 'dash-counter' },
  { area: 'orders', path: '/orders', marker: 'orders-screen' },
  { area: 'catalogue', path: '/products', marker: 'product-metrics' },
  { area: 'customers', path: '/customers', marker: 'customer-segments' },
  { area: 'tools', path: '/tools', marker: 'tools-screen' },
  { area: 'notifications', path: '/notifications', marker: 'inbox-screen' },
  { area: 'settings', path: '/settings/printer', marker: 'printer-settings' },
  { area: 'account', path: '/account', marker: 'account-screen' },
];

/** An area's chunk, whatever its content hash. */
const chunkOf = (area) => new RegExp(`/assets/${area}-[\\w-]+\\.js$`);

/** The class name as a whole word of the code, not as part of a longer name. */
const mentions = (code, marker) => new RegExp(`(^|[^\\w-])${marker}([^\\w-]|$)`).test(code);

/**
 * A console page on the real backend, with `session` in local storage before the console
 * starts (none: signed out), opened at `path` unless it is left out (for routes to be set up
 * first; `goto(path)` opens it then). `scripts` lists every JavaScript file the page has
 * fetched, as `{ name, code }`, from the first request on.
 */
async function openCounted(browser, backend, { path, session = null }) {
  const origin = new URL(consoleUrl()).origin;
  const context = await newConsoleContext(browser, {
    apiBase: backend.apiBase,
    ...DESKTOP,
    session,
  });
  const page = await context.newPage();
  const errors = [];
  const fetched = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (url.origin !== origin || !url.pathname.endsWith('.js')) return;
    fetched.push(response.text().then((code) => ({ name: basename(url.pathname), code })));
  });
  const goto = (to) => page.goto(new URL(to, origin).href);
  if (path !== undefined) await goto(path);
  return { context, page, errors, goto, scripts: () => Promise.all(fetched) };
}

/**
 * Holds back the requests for `area`'s chunk until `release()`; `requested` settles once the
 * page has asked for it.
 */
async function holdChunk(context, area) {
  let release;
  const released = new Promise((done) => {
    release = done;
  });
  let requested;
  const asked = new Promise((done) => {
    requested = done;
  });
  await context.route(chunkOf(area), async (route) => {
    requested();
    await released;
    await route.continue();
  });
  return { requested: asked, release };
}

describe('screens loaded on demand, on the demo shop of the real local backend', () => {
  let browser;
  let backend;
  let owner;
  let opened = [];

  const open = async (options) => {
    const result = await openCounted(browser, backend, options);
    opened.push(result);
    return result;
  };
  const sidebar = (page) => page.getByRole('navigation', { name: 'Main' });
  const loadFailure = (page) =>
    page.getByRole('alert').filter({ hasText: 'This screen could not be opened' });

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
  });

  afterEach(async () => {
    const closing = opened;
    opened = [];
    await closePages(closing);
  });

  after(() => closeAll(browser, backend));

  it('opens the sign-in screen and the till without any back-office code', async () => {
    const signIn = await open({ path: '/login' });
    await signIn.page.getByLabel('Email address').waitFor();
    const till = await open({ path: '/pos', session: owner });
    await firstPull(till.page);
    await till.page.getByRole('list', { name: 'Products' }).getByRole('listitem').first().waitFor();

    for (const [screen, { scripts }] of [
      ['/login', signIn],
      ['/pos', till],
    ]) {
      const loaded = await scripts();
      for (const { area, marker } of AREAS) {
        const chunks = loaded.filter((script) => chunkOf(area).test(`/assets/${script.name}`));
        assert.deepEqual(
          chunks.map((script) => script.name),
          [],
          `${screen} fetched the ${area} chunk`,
        );
        const holders = loaded.filter((script) => mentions(script.code, marker));
        assert.deepEqual(
          holders.map((script) => script.name),
          [],
          `${screen} fetched ${area}'s screen code (${marker})`,
        );
      }
    }

    // Each area's screen comes with its own chunk, which holds the code looked for above.
    const { page, goto, scripts } = till;
    for (const { area, path, marker } of AREAS) {
      const before = (await scripts()).length;
      await goto(path);
      await page.locator(`.${marker}`).first().waitFor();
      const fetchedNow = (await scripts()).slice(before);
      const chunk = fetchedNow.find((script) => chunkOf(area).test(`/assets/${script.name}`));
      assert.ok(chunk, `${path} fetched ${fetchedNow.map((script) => script.name).join(', ')}`);
      assert.ok(
        fetchedNow.some((script) => mentions(script.code, marker)),
        `the code of ${path} (${marker}) came with ${area}'s chunks`,
      );
    }
  });

  for (const { name, area, path, place, frame, screen } of [
    {
      name: 'a framed screen arrives in the frame',
      area: 'orders',
      path: '/orders',
      place: '.app-frame__content',
      frame: (page) => sidebar(page),
      screen: (page) => page.locator('.orders-screen'),
    },
    {
      name: 'a settings section arrives beside the section list',
      area: 'settings',
      path: '/settings/printer',
      place: '.settings-frame__page',
      frame: (page) => page.getByRole('navigation', { name: 'Settings sections' }),
      screen: (page) => page.getByRole('heading', { name: 'Receipt printer', level: 1 }),
    },
  ]) {
    it(`shows a placeholder until its code is there: ${name}`, async () => {
      const { context, page, goto } = await open({ session: owner });
      const held = await holdChunk(context, area);
      await goto(path);
      await held.requested;

      // The frame is up and the screen's own place holds the placeholder meanwhile.
      await frame(page).waitFor();
      await page.locator(`${place} .screen-skeleton`).waitFor();
      assert.equal(await screen(page).count(), 0, 'the screen shows before its code');
      // shoot() waits for placeholders to go, so this picture is taken as it stands.
      await mkdir(screenshotDir(), { recursive: true });
      await page.screenshot({
        path: join(screenshotDir(), `screen-placeholder-${area}-1280x800.png`),
        animations: 'disabled',
      });

      held.release();
      await screen(page).waitFor();
      await page.locator('.screen-skeleton').waitFor({ state: 'detached' });
      assert.equal(await frame(page).count(), 1, 'the frame stayed');
    });
  }

  it('says a screen could not be opened, with a reload, when its code cannot be fetched', async () => {
    const { context, page } = await open({ path: '/', session: owner });
    await page.getByRole('heading', { name: /^Good (morning|afternoon|evening)/ }).waitFor();
    await dismissPayoutPrompt(page, owner.seller);
    const missing = chunkOf('customers');
    await context.route(missing, (route) => route.abort());

    await sidebar(page).getByRole('link', { name: 'Customers' }).click();
    await loadFailure(page).waitFor();
    await page.locator('.app-frame__content').getByRole('alert').waitFor();
    await shoot(page, 'screen-load-failed');

    // The frame around the notice still works, and another screen opens in its place.
    await sidebar(page).getByRole('link', { name: 'Home' }).click();
    await page.getByRole('heading', { name: /^Good (morning|afternoon|evening)/ }).waitFor();
    assert.equal(await loadFailure(page).count(), 0, 'the notice left with its screen');

    // Back on the screen, the notice again rather than a blank page; a reload brings it.
    await sidebar(page).getByRole('link', { name: 'Customers' }).click();
    await loadFailure(page).waitFor();
    await context.unroute(missing);
    await loadFailure(page).getByRole('button', { name: 'Reload' }).click();
    await page.locator('.customer-segments').waitFor();
    assert.equal(new URL(page.url()).pathname, '/customers');
    assert.equal(await loadFailure(page).count(), 0);
  });
});
