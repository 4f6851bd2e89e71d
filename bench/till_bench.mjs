// How fast the till answers on a store of 20,000 products, in Debian's Chromium against a
// real kovrin-backend on loopback (seeded with --seed-large: every tenth product is a
// draft, so 18,000 are sellable, each with an EAN-13 barcode). The console is built with
// the production settings and served by `vite preview`. Every figure is timed inside the
// page, from the key or the navigation to the frame that shows the result: a
// MutationObserver notices the DOM in its new state, then a requestAnimationFrame and a
// message posted from it land just after that frame is painted.
//   floor:  a key the till ignores (F9) changing one text in the page, timed the same way:
//           what any answer to a key costs on this browser and machine, so a figure's
//           ratio to it is the till's own share. One sample before each scan and each
//           search key, in the same page;
//   scan:   a keyboard-wedge scan of a random product's barcode (keys a few ms apart, then
//           Enter), from the Enter keydown to the cart showing the line with its new quantity;
//   search: one key typed into the grid's search field, from the keydown to the grid
//           showing the narrowed products (keys that leave the result set as it was do not
//           count: nothing on the grid changes);
//   open:   the till from a client-side route change in the console, and from a cold load
//           of /pos, to the grid painted with products.
// Every figure is taken twice in one run: on the machine as it is ("quiet"), then with a
// fixed background load the benchmark starts and stops itself ("loaded": one process per
// core spinning on the CPU, killed at the end whatever happens). Medians, 95th
// percentiles and the worst of each, with their ratios to the floor and to one 60 Hz
// frame, and the machine's load averages beside them (the quiet figures are only as
// quiet as the machine).
// Environment: BUILD_DIR (default build) or KOVRIN_BACKEND_BINARY, PRODUCTS (default
// 20000), SCANS (default 200), OPENS (default 5), TILL_BENCH_PHASES (default
// "quiet,loaded"), LOAD_PROCESSES (default one per core), KOVRIN_CHROMIUM, and
// TILL_BENCH_DB: a database file kept between runs (seeded by the first), since seeding
// takes minutes.
/* global window, document, history, performance, requestAnimationFrame, MessageChannel,
   MutationObserver, PerformanceObserver, PopStateEvent, localStorage, location -- page callbacks run in the browser */
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { launchChromium } from '../console/ui-tests/browser.mjs';
import { readSyncKey } from '../console/ui-tests/live-backend.mjs';
import { serveGallery } from '../console/ui-tests/gallery-server.mjs';
import { signIn, startSeededBackend } from './seeded-backend.mjs';

const productCount = Number(process.env.PRODUCTS ?? 20000);
const scans = Number(process.env.SCANS ?? 200);
const opens = Number(process.env.OPENS ?? 5);
const password = 'Bench-pass-2026!';
const owner = 'bench.owner@kovrin.test';
const FRAME_MS = 1000 / 60;
const ROW_HEIGHT_PX = 232;
const VIEWPORT = { width: 1280, height: 800 };
/** The key of a floor sample: one the till does nothing with. */
const FLOOR_KEY = 'F9';
/** quiet, loaded, or both in this order. */
const PHASES = (process.env.TILL_BENCH_PHASES ?? 'quiet,loaded').split(',');
const SEARCHES = [
  '1234',
  '0042',
  'ben-0199',
  '6162000123',
  'product 01999',
  'zq',
  '9876',
  '0157',
  'ben-1088',
  '6162000456',
  'product 00777',
  '5309',
];

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const seconds = (from) => `${((performance.now() - from) / 1000).toFixed(1)} s`;
const load = () =>
  loadavg()
    .map((value) => value.toFixed(2))
    .join(' ');

// A fixed sequence, so two runs scan the same products.
function randomFrom(seed) {
  let state = seed >>> 0;
  return (limit) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % limit;
  };
}

/**
 * The page's side of the timing, installed before the console's own scripts so its
 * keydown listener runs ahead of the till's. `watch(done, ready)` waits for `ready()` to
 * hold after a DOM change and resolves `done` with the time just after the next frame.
 */
function installProbe() {
  const probe = {
    results: [],
    keyAt: null,
    /** When each character of the current scan reached the page. */
    burst: [],
    /** The key whose keydown starts the clock; null for any key. */
    startKey: null,
    coldMs: null,
    afterPaint(record) {
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          record(performance.now());
        };
        channel.port2.postMessage(null);
      });
    },
    watch(ready, from) {
      const check = () => {
        const start = from();
        if (start === null || !ready()) return false;
        observer.disconnect();
        probe.afterPaint((at) => probe.results.push(at - start));
        return true;
      };
      const observer = new MutationObserver(check);
      observer.observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
        attributes: true,
      });
      return check;
    },
    /** The cart shows `title` with `quantity`, after the Enter of a scan. */
    armScan(title, quantity) {
      probe.results = [];
      probe.burst = [];
      probe.keyAt = null;
      probe.startKey = 'Enter';
      const wanted = `× ${quantity}`;
      probe.watch(
        () =>
          [...document.querySelectorAll('.pos-cart .pos-line')].some(
            (line) =>
              line.querySelector('.pos-line__title')?.textContent === title &&
              (line.querySelector('.pos-line__detail')?.textContent ?? '').endsWith(wanted),
          ),
        () => probe.keyAt,
      );
    },
    /** The search field holds `value` and the grid its `count` products, first row `firstTitles`. */
    armSearch(value, count, firstTitles) {
      probe.armed = { value, count, firstTitles: firstTitles.slice(0, 4) };
      probe.results = [];
      probe.keyAt = null;
      probe.startKey = null;
      probe.watch(
        () => {
          const field = document.querySelector('.pos-toolbar input');
          if (field === null || field.value !== value) return false;
          if (count === 0) {
            return (
              document.querySelector('.pos-grid')?.textContent?.includes('No products match') ??
              false
            );
          }
          const body = document.querySelector('.pos-grid__body');
          const first = [...document.querySelectorAll('.pos-grid__row')].find(
            (row) => row.style.transform === 'translateY(0px)',
          );
          if (body === null || first === undefined) return false;
          const columns = Number(/repeat\((\d+)/.exec(first.style.gridTemplateColumns)?.[1]);
          if (parseFloat(body.style.height) !== Math.ceil(count / columns) * ROW_HEIGHT)
            return false;
          const titles = [...first.querySelectorAll('.pos-card__title')].map(
            (title) => title.textContent,
          );
          return titles.join('\n') === firstTitles.slice(0, columns).join('\n');
        },
        () => probe.keyAt,
      );
    },
    /** The floor: the key changes one text in the page and nothing else happens. */
    armFloor() {
      probe.results = [];
      probe.keyAt = null;
      probe.startKey = 'F9';
      const wanted = String(++probe.floorCount);
      probe.floorText = wanted;
      probe.watch(
        () => floorMark.textContent === wanted,
        () => probe.keyAt,
      );
    },
    floorCount: 0,
    floorText: null,
    /**
     * The till's grid shows product cards, timed from the route change to `path` made
     * here, in the same task (a round trip to the page between the two would count too).
     */
    openByRoute(path) {
      probe.results = [];
      const start = performance.now();
      probe.watch(gridShown, () => start);
      history.pushState(null, '', path);
      window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
    },
  };
  window.tillBench = probe;
  // When the page last ran a task of 50 ms or more, to start only on a quiet page.
  probe.busyUntil = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      probe.busyUntil = Math.max(probe.busyUntil, entry.startTime + entry.duration);
    }
  }).observe({ type: 'longtask', buffered: true });
  const ROW_HEIGHT = window.tillBenchRowHeight;
  const gridShown = () =>
    document.querySelector('[aria-label="Products"] [role="listitem"]') !== null;
  // The floor's text: a small fixed mark over the page, outside the console's tree.
  const floorMark = document.createElement('span');
  floorMark.style.cssText =
    'position:fixed;right:4px;bottom:4px;z-index:2147483647;font:12px monospace;pointer-events:none';
  const placeMark = () => {
    if (!floorMark.isConnected && document.body !== null) document.body.append(floorMark);
  };
  window.addEventListener(
    'keydown',
    (event) => {
      if (event.key.length === 1) probe.burst.push(performance.now());
      if (probe.startKey === null || event.key === probe.startKey) {
        probe.keyAt ??= performance.now();
      }
      if (event.key === 'F9' && probe.floorText !== null) {
        placeMark();
        floorMark.textContent = probe.floorText;
        probe.floorText = null;
      }
    },
    true,
  );
  // A cold load of the till is timed from the navigation itself (performance.now() 0).
  if (location.pathname === '/pos') {
    const observer = new MutationObserver(() => {
      if (!gridShown()) return;
      observer.disconnect();
      probe.afterPaint((at) => {
        probe.coldMs = at;
      });
    });
    observer.observe(document, { subtree: true, childList: true });
  }
}

/** The grid's products for a search, the way the till narrows and sorts them. */
function expectedGrid(products, search) {
  const wanted = search.trim().toLowerCase();
  const order = new Intl.Collator(undefined, {
    sensitivity: 'base',
    numeric: true,
  });
  return products
    .filter((product) =>
      [product.title, product.sku, product.barcode].some((field) =>
        String(field ?? '')
          .toLowerCase()
          .includes(wanted),
      ),
    )
    .sort((a, b) => order.compare(a.title, b.title))
    .map((product) => product.title);
}

/** The figure of the last arm...() once the page has it. */
async function nextResult(page, timeout = 60_000) {
  try {
    await page.waitForFunction(() => window.tillBench.results.length > 0, null, { timeout });
  } catch (error) {
    const seen = await page.evaluate(() => ({
      path: location.pathname,
      keyAt: window.tillBench.keyAt,
      focus: document.activeElement?.outerHTML.slice(0, 120),
      cart: document.querySelector('.pos-cart')?.textContent?.slice(0, 300),
      status: [...document.querySelectorAll('[role="status"]')].map((node) => node.textContent),
      armed: window.tillBench.armed,
      search: document.querySelector('.pos-toolbar input')?.value,
      gridHeight: document.querySelector('.pos-grid__body')?.style.height,
      firstRows: [...document.querySelectorAll('.pos-grid__row')]
        .slice(0, 2)
        .map((row) => [
          row.style.transform,
          row.style.gridTemplateColumns,
          [...row.querySelectorAll('.pos-card__title')].map((title) => title.textContent),
        ]),
    }));
    throw new Error(
      `no figure within ${timeout / 1000} s; the page showed ${JSON.stringify(seen)}`,
      {
        cause: error,
      },
    );
  }
  return page.evaluate(() => window.tillBench.results[0]);
}

/**
 * A fixed load on the machine: one process per core spinning on the CPU, started and
 * stopped by the benchmark itself; killed on the way out too, whatever happened.
 */
function backgroundLoad(size) {
  let children = [];
  const stop = () => {
    for (const child of children) child.kill('SIGKILL');
    children = [];
  };
  process.once('exit', stop);
  for (const signal of ['SIGINT', 'SIGTERM']) {
    process.once(signal, () => {
      stop();
      process.exit(130);
    });
  }
  return {
    size,
    start() {
      stop();
      children = Array.from({ length: size }, () =>
        spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }),
      );
    },
    stop,
  };
}
const background = backgroundLoad(Number(process.env.LOAD_PROCESSES ?? availableParallelism()));

/** The page has run no task of 50 ms or more for `quietMs`; false when it never got there. */
async function pageQuiet(page, quietMs, timeout) {
  try {
    await page.waitForFunction(
      (ms) => performance.now() - window.tillBench.busyUntil > ms,
      quietMs,
      {
        timeout,
        polling: 500,
      },
    );
    return true;
  } catch {
    return false;
  }
}

/** One floor figure: a bare DOM change on a key the till ignores, to its painted frame. */
async function floorSample(page) {
  await page.evaluate(() => window.tillBench.armFloor());
  await page.keyboard.press(FLOOR_KEY);
  return nextResult(page);
}

/**
 * Every figure once, on the machine as it is: scans, search keys and opens, each scan and
 * search key preceded by a floor sample in the same page.
 */
async function measurePhase(page, origin, sellable, random, phase) {
  const quietStarted = performance.now();
  const quiet = await pageQuiet(page, 3000, 120_000);
  // The scans start on an empty cart, so each phase adds the same lines.
  await page.evaluate(() => {
    const clear = [...document.querySelectorAll('.pos-cart__header button')].find(
      (button) => button.textContent === 'Clear',
    );
    clear?.click();
  });
  await page.locator('.pos-cart .pos-line').first().waitFor({ state: 'detached' });
  const floorMs = [];

  // 1. Scans, with the focus on nothing so that no field takes the keys.
  const inCart = new Map();
  const scanMs = [];
  let retyped = 0;
  for (let n = 0; n < scans; ++n) {
    await page.evaluate(() => window.document.activeElement?.blur?.());
    floorMs.push(await floorSample(page));
    const product = sellable[random(sellable.length)];
    const quantity = (inCart.get(product.title) ?? 0) + 1;
    inCart.set(product.title, quantity);
    for (;;) {
      await page.evaluate(
        ([title, count]) => {
          window.document.activeElement?.blur?.();
          window.tillBench.armScan(title, count);
        },
        [product.title, quantity],
      );
      await page.keyboard.type(product.barcode);
      await page.keyboard.press('Enter');
      try {
        scanMs.push(await nextResult(page, 10_000));
        break;
      } catch (error) {
        // On a loaded machine the keys can reach the page further apart than a scanner's
        // (a mean gap above 55 ms, or a pause above 200 ms that starts a new code): the
        // till rightly takes them as typing, so type again.
        const gaps = await page.evaluate(() => {
          const times = window.tillBench.burst;
          const steps = times.slice(1).map((time, k) => time - times[k]);
          return {
            mean: steps.length > 0 ? (times.at(-1) - times[0]) / steps.length : 0,
            longest: Math.max(0, ...steps),
          };
        });
        if (gaps.mean <= 55 && gaps.longest <= 200) {
          throw new Error(`scan of ${product.barcode}: keys ${JSON.stringify(gaps)} ms apart`, {
            cause: error,
          });
        }
        ++retyped;
      }
    }
  }
  const loadAfterScans = load();

  // 2. Search as you type, one key at a time, on a cart left as the scans made it.
  const searchMs = [];
  let unchanged = 0;
  const field = page.locator('.pos-toolbar input');
  await field.click();
  for (const search of SEARCHES) {
    let previousCount = sellable.length;
    for (let length = 1; length <= search.length; ++length) {
      floorMs.push(await floorSample(page));
      const value = search.slice(0, length);
      const titles = expectedGrid(sellable, value);
      await page.evaluate(
        ([v, c, t]) => window.tillBench.armSearch(v, c, t),
        [value, titles.length, titles.slice(0, 16)],
      );
      await page.keyboard.type(search[length - 1]);
      const took = await nextResult(page);
      if (titles.length === previousCount) ++unchanged;
      else searchMs.push(took);
      previousCount = titles.length;
    }
    // Back to the whole grid before the next search.
    const all = expectedGrid(sellable, '');
    await page.evaluate(
      ([c, t]) => window.tillBench.armSearch('', c, t),
      [all.length, all.slice(0, 16)],
    );
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await nextResult(page);
  }
  const loadAfterSearch = load();

  // 3. Opening the till: from the console's home by a client-side route change (the
  // tables stay in memory), then cold.
  const routeTo = (path) =>
    page.evaluate((to) => {
      history.pushState(null, '', to);
      window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
    }, path);
  const routeMs = [];
  for (let n = 0; n < opens; ++n) {
    await routeTo('/');
    await page.locator('[aria-label="Products"]').waitFor({ state: 'detached' });
    await page.waitForTimeout(1000);
    await page.evaluate(() => window.tillBench.openByRoute('/pos'));
    routeMs.push(await nextResult(page));
  }
  const coldMs = [];
  for (let n = 0; n < opens; ++n) {
    await page.goto(`${origin}/pos`);
    await page.waitForFunction(() => window.tillBench.coldMs !== null, null, {
      timeout: 60_000,
    });
    coldMs.push(await page.evaluate(() => window.tillBench.coldMs));
  }
  const loadAfterOpen = load();
  await page.locator('[aria-label="Products"] [role="listitem"]').first().waitFor();

  return {
    floorMs,
    rows: [
      ['scan Enter → cart line painted', scanMs, loadAfterScans],
      ['search key → narrowed grid painted', searchMs, loadAfterSearch],
      ['till open, route change from /', routeMs, loadAfterOpen],
      ['till open, cold load of /pos', coldMs, loadAfterOpen],
    ],
    notes:
      `${quiet ? 'page quiet' : 'page never quiet for 3 s'} after ${seconds(quietStarted)}; ` +
      `${scans} scans (${retyped} typed again: their keys reached the page too far apart); ` +
      `${searchMs.length} search keys that narrowed the grid (${unchanged} left it as it was ` +
      `and are not counted); ${opens} opens of each kind; ${floorMs.length} floor samples`,
  };
}

/** The figures of one phase, each beside the floor and the frame. */
function printTable(floorMs, rows) {
  const floorMedian = percentile(floorMs, 50);
  const floorP95 = percentile(floorMs, 95);
  const header = [
    'figure',
    'n',
    'median',
    'p95',
    'max',
    'median/floor',
    'p95/floor',
    'median/frame',
    'p95/frame',
    'load 1/5/15 min',
  ];
  const table = [['floor: bare DOM change painted', floorMs, ''], ...rows].map(
    ([name, values, machine]) => {
      const median = percentile(values, 50);
      const p95 = percentile(values, 95);
      return [
        name,
        String(values.length),
        `${median.toFixed(1)} ms`,
        `${p95.toFixed(1)} ms`,
        `${Math.max(...values).toFixed(1)} ms`,
        (median / floorMedian).toFixed(2),
        (p95 / floorP95).toFixed(2),
        (median / FRAME_MS).toFixed(2),
        (p95 / FRAME_MS).toFixed(2),
        machine,
      ];
    },
  );
  const widths = header.map((title, column) =>
    Math.max(title.length, ...table.map((row) => row[column].length)),
  );
  for (const row of [header, ...table]) {
    console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  '));
  }
}

const directory = mkdtempSync(join(tmpdir(), 'kovrin-till-bench-'));
let served;
let server;
let browser;
try {
  const buildStarted = performance.now();
  served = await serveGallery();
  const origin = new URL(served.consoleUrl).origin;
  console.log(`built and served the console in ${seconds(buildStarted)}`);
  const seedStarted = performance.now();
  server = await startSeededBackend({
    databasePath: process.env.TILL_BENCH_DB ?? join(directory, 'bench.db'),
    seed: productCount,
    password,
    corsOrigin: origin,
  });
  console.log(
    `seeded ${productCount} products and ${2 * productCount} orders (or found them seeded) ` +
      `in ${seconds(seedStarted)}`,
  );
  const session = await signIn(server, owner, password);

  browser = await launchChromium();
  const context = await browser.newContext({ viewport: VIEWPORT });
  await context.route('**/*', (route) =>
    new URL(route.request().url()).hostname === '127.0.0.1' ? route.continue() : route.abort(),
  );
  await context.addInitScript(
    ({ apiBase, rowHeight }) => {
      window.kovrinConfig = { apiBaseUrl: apiBase };
      window.tillBenchRowHeight = rowHeight;
    },
    { apiBase: server.apiBase, rowHeight: ROW_HEIGHT_PX },
  );
  await context.addInitScript(installProbe);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${origin}/404-before-sign-in`);
  await page.evaluate(({ token, seller, staff }) => {
    localStorage.clear();
    localStorage.setItem('auth_token', token);
    localStorage.setItem('seller_data', JSON.stringify(seller));
    if (staff !== null) localStorage.setItem('staff_data', JSON.stringify(staff));
  }, session);

  // The first pull fills the products table; the till is opened on it afterwards.
  const pullStarted = performance.now();
  await page.goto(`${origin}/pos`);
  // The products as the till stores them, read through the browser tests' own reader
  // of the sync storage, once the pull has recorded its time (the table is written a
  // moment after the pull that filled it).
  const storedProducts = async () => {
    const meta = await readSyncKey(page, 'meta').catch(() => null);
    if (!meta?.lastPulledAt) return null;
    const stored = await readSyncKey(page, 'table.products').catch(() => null);
    const rows = stored?.rows ?? [];
    if (rows.length < productCount) return null;
    return rows
      .filter((row) => !['draft', 'archived', 'suspended'].includes(row.status))
      .map((row) => ({ title: row.title, sku: row.sku, barcode: row.barcode }));
  };
  let sellable = null;
  const deadline = Date.now() + 20 * 60_000;
  while (sellable === null && Date.now() < deadline) {
    sellable = await storedProducts();
    if (sellable === null) await delay(1000);
  }
  if (sellable === null) {
    throw new Error(`the first pull did not store ${productCount} products within 20 minutes`);
  }
  console.log(
    `first pull: ${sellable.length} sellable products in the table after ${seconds(pullStarted)}`,
  );
  await page.locator('[aria-label="Products"] [role="listitem"]').first().waitFor();

  const random = randomFrom(20000);
  const phases = [];
  for (const phase of PHASES) {
    if (phase === 'loaded') {
      background.start();
      console.log(`background load: ${background.size} busy processes, one per core`);
    }
    phases.push({
      phase,
      ...(await measurePhase(page, origin, sellable, random, phase)),
    });
    if (phase === 'loaded') background.stop();
  }
  for (const { phase, floorMs, rows, notes } of phases) {
    console.log(`\n${phase} machine: ${notes}`);
    printTable(floorMs, rows);
  }
  if (phases.length === 2) {
    const [quiet, loaded] = phases;
    const short = ['scan', 'search', 'route open', 'cold open'];
    const ratios = [
      ['floor', quiet.floorMs, loaded.floorMs],
      ...quiet.rows.map(([, values], k) => [short[k], values, loaded.rows[k][1]]),
    ].map(([name, a, b]) => `${name} ${(percentile(b, 95) / percentile(a, 95)).toFixed(2)}`);
    console.log(`\nloaded / quiet, p95: ${ratios.join(', ')}`);
  }
  console.log(`one frame = ${FRAME_MS.toFixed(1)} ms (60 Hz)`);
  if (errors.length > 0) console.log(`page errors: ${errors.join('; ')}`);
} finally {
  background.stop();
  await browser?.close();
  if (server !== undefined) {
    server.child.kill('SIGTERM');
    await new Promise((resolve) => server.child.once('exit', resolve));
  }
  await served?.close();
  rmSync(directory, { recursive: true, force: true });
}
