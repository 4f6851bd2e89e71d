// How soon a new till can sell: a signed-in console opened on /pos in Debian's Chromium on
// an empty profile on disk (no tables, no pull time), against a real kovrin-backend on
// loopback seeded with 20,000 products (--seed-large: 18,000 sellable, and 40,000 orders).
// The console is built with the production settings and served by `vite preview`; the
// browser sends its own Accept-Encoding, as the till's web view does. Timed inside the
// page, from the navigation to /pos (the session the sign-in just made is in storage):
//   first product: the till's grid painted with its first sellable product (a
//                  MutationObserver sees the grid's first cell, then a frame is painted);
//   catalogue:     the grid's last change of size, once the pull is over: every sellable
//                  product in the grid;
//   pull done:     the sync meta holds the pull's time, which the engine writes only once
//                  every pulled row of every table is held and stored;
// beside the raw download of the same pull pages in the same page (the floor of the pull)
// and the 60 Hz frame. Medians of RUNS runs, each on a fresh profile.
// Environment: BUILD_DIR (default build) or KOVRIN_BACKEND_BINARY, PRODUCTS (default
// 20000), RUNS (default 3), KOVRIN_CHROMIUM, and FIRST_SALE_BENCH_DB: a database file kept
// between runs (seeded by the first), since seeding takes a while.
/* global window, document, performance, requestAnimationFrame, MessageChannel, PerformanceObserver,
   MutationObserver, localStorage, indexedDB, fetch -- page callbacks run in the browser */
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchOnProfile } from '../console/bench-harness/chromium.mjs';
import { serveGallery } from '../console/ui-tests/gallery-server.mjs';
import { signIn, startSeededBackend } from './seeded-backend.mjs';

const productCount = Number(process.env.PRODUCTS ?? 20000);
const runs = Number(process.env.RUNS ?? 3);
const password = 'Bench-pass-2026!';
const owner = 'bench.owner@kovrin.test';
const FRAME_MS = 1000 / 60;
// The grid is still for this long after the pull: its last change was the last product.
const SETTLED_MS = 1500;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => (value >= 1000 ? `${(value / 1000).toFixed(2)} s` : `${value.toFixed(0)} ms`);
const seconds = (from) => `${((performance.now() - from) / 1000).toFixed(1)} s`;

/**
 * The page's side, installed before the console's scripts: when the grid first shows a
 * product (and the frame after it is painted), every change of the grid's height, and
 * when the sync meta first holds a pull time.
 */
function installProbe() {
  const probe = {
    firstProductAt: null,
    heights: [],
    pullDoneAt: null,
    tasks: [],
  };
  window.firstSaleBench = probe;
  // Main-thread tasks over 50 ms, as the browser reports them (its threshold).
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) probe.tasks.push([entry.startTime, entry.duration]);
  }).observe({ type: 'longtask', buffered: true });
  const grid = () => document.querySelector('[aria-label="Products"]');
  const observer = new MutationObserver(() => {
    if (grid()?.querySelector('[role="listitem"]') == null) return;
    observer.disconnect();
    // The frame with the cell is painted once a message posted from its animation frame lands.
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        probe.firstProductAt = performance.now();
      };
      channel.port2.postMessage(null);
    });
  });
  observer.observe(document, { subtree: true, childList: true });
  let lastHeight = -1;
  const watchHeight = () => {
    const height = grid()?.scrollHeight ?? -1;
    if (height !== lastHeight) {
      lastHeight = height;
      probe.heights.push([performance.now(), height]);
    }
    requestAnimationFrame(watchHeight);
  };
  requestAnimationFrame(watchHeight);
  const readMeta = () =>
    new Promise((resolve) => {
      const opening = indexedDB.open('kovrin-sync');
      opening.onerror = () => resolve(null);
      opening.onsuccess = () => {
        const db = opening.result;
        if (!db.objectStoreNames.contains('kv')) {
          db.close();
          resolve(null);
          return;
        }
        const request = db.transaction('kv', 'readonly').objectStore('kv').get('kovrin.sync.meta');
        request.onsuccess = async () => {
          db.close();
          const value = request.result;
          const text = typeof value?.text === 'function' ? await value.text() : value;
          try {
            resolve(typeof text === 'string' ? (JSON.parse(text).lastPulledAt ?? null) : null);
          } catch {
            resolve(null);
          }
        };
        request.onerror = () => {
          db.close();
          resolve(null);
        };
      };
    });
  const watchMeta = async () => {
    // Opening the database before the console does would create it without its stores.
    const made = (await indexedDB.databases()).some((db) => db.name === 'kovrin-sync');
    if (made && (await readMeta()) !== null) {
      probe.pullDoneAt = performance.now();
      return;
    }
    window.setTimeout(watchMeta, 50);
  };
  window.setTimeout(watchMeta, 50);
}

/** The pull pages downloaded one after another, bodies read as bytes only (the floor). */
async function rawDownload(page, apiBase, token) {
  return page.evaluate(
    async ({ base, bearer }) => {
      const headers = {
        'Content-Type': 'application/json',
        Authorization: `Bearer ${bearer}`,
      };
      const start = performance.now();
      let cursor = '';
      let pages = 0;
      let bytes = 0;
      for (;;) {
        const address = `${base}/sync/pull${cursor === '' ? '' : `?cursor=${encodeURIComponent(cursor)}`}`;
        const response = await fetch(address, { headers });
        if (!response.ok) throw new Error(`pull page ${address} answered ${response.status}`);
        const text = await response.text();
        bytes += text.length;
        pages += 1;
        // The cursor is the last field of the page: read it without parsing the rows.
        const next = /"has_more":true,"next_cursor":"([^"]+)"\}\s*$/.exec(text);
        if (next === null) break;
        cursor = next[1];
      }
      return { ms: performance.now() - start, pages, chars: bytes };
    },
    { base: apiBase, bearer: token },
  );
}

const directory = mkdtempSync(join(tmpdir(), 'kovrin-first-sale-bench-'));
let served;
let server;
try {
  const buildStarted = performance.now();
  served = await serveGallery();
  const origin = new URL(served.consoleUrl).origin;
  console.log(`built and served the console in ${seconds(buildStarted)}`);
  const seedStarted = performance.now();
  server = await startSeededBackend({
    databasePath: process.env.FIRST_SALE_BENCH_DB ?? join(directory, 'bench.db'),
    seed: productCount,
    password,
    corsOrigin: origin,
  });
  console.log(
    `seeded ${productCount} products and ${2 * productCount} orders (or found them seeded) ` +
      `in ${seconds(seedStarted)}`,
  );

  const figures = [];
  for (let run = 0; run < runs; ++run) {
    const session = await signIn(server, owner, password);
    const context = await launchOnProfile(join(directory, `profile-${run}`));
    try {
      await context.addInitScript((apiBase) => {
        window.kovrinConfig = { apiBaseUrl: apiBase };
      }, server.apiBase);
      const page = context.pages()[0] ?? (await context.newPage());
      page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
      // The session as the sign-in leaves it, on a page of the console's origin.
      await page.goto(`${origin}/404-before-sign-in`);
      await page.evaluate(({ token, seller, staff }) => {
        localStorage.clear();
        localStorage.setItem('auth_token', token);
        localStorage.setItem('seller_data', JSON.stringify(seller));
        if (staff !== null) localStorage.setItem('staff_data', JSON.stringify(staff));
      }, session);
      await context.addInitScript(installProbe);
      await page.goto(`${origin}/pos`);
      await page.waitForFunction(() => window.firstSaleBench.pullDoneAt !== null, null, {
        timeout: 600_000,
        polling: 200,
      });
      await page.waitForFunction(
        (settled) => {
          const last = window.firstSaleBench.heights.at(-1);
          return last !== undefined && performance.now() - last[0] > settled;
        },
        SETTLED_MS,
        { timeout: 120_000, polling: 200 },
      );
      const probe = await page.evaluate(() => window.firstSaleBench);
      if (probe.firstProductAt === null) throw new Error('the grid never showed a product');
      const download = await rawDownload(page, server.apiBase, session.token);
      const duringPull = probe.tasks.filter(([start]) => start < probe.pullDoneAt);
      figures.push({
        longTasks: duringPull.length,
        longestTaskMs: Math.max(0, ...duringPull.map(([, duration]) => duration)),
        firstProductMs: probe.firstProductAt,
        catalogueMs: probe.heights.at(-1)[0],
        pullDoneMs: probe.pullDoneAt,
        downloadMs: download.ms,
        pages: download.pages,
        chars: download.chars,
      });
      const last = figures.at(-1);
      console.log(
        `run ${run + 1}: first product ${ms(last.firstProductMs)}, catalogue ` +
          `${ms(last.catalogueMs)}, pull done ${ms(last.pullDoneMs)}; raw download of the ` +
          `${last.pages} pages ${ms(last.downloadMs)}; ${last.longTasks} tasks over 50 ms ` +
          `until the pull was done, the longest ${ms(last.longestTaskMs)}`,
      );
    } finally {
      await context.close();
    }
  }

  const first = median(figures.map((figure) => figure.firstProductMs));
  const catalogue = median(figures.map((figure) => figure.catalogueMs));
  const done = median(figures.map((figure) => figure.pullDoneMs));
  const download = median(figures.map((figure) => figure.downloadMs));
  console.log(
    `new till, ${productCount} products and ${2 * productCount} orders on the backend ` +
      `(${figures[0].pages} pages, ${(figures[0].chars / 1e6).toFixed(1)} MB); medians of ` +
      `${runs} runs, load averages ${loadavg()
        .map((value) => value.toFixed(2))
        .join(' ')}:`,
  );
  console.log(
    `  first sellable product painted in the grid: ${ms(first)} from opening /pos ` +
      `(${(first / FRAME_MS).toFixed(0)} frames)`,
  );
  console.log(
    `  whole catalogue in the grid: ${ms(catalogue)}; pull of every table held and stored: ` +
      `${ms(done)} vs the raw download of the same pages ${ms(download)}: ratio ` +
      `${(done / download).toFixed(2)}`,
  );
} finally {
  if (server !== undefined) {
    server.child.kill('SIGTERM');
    await new Promise((resolve) => server.child.once('exit', resolve));
  }
  await served?.close();
  rmSync(directory, { recursive: true, force: true });
}
