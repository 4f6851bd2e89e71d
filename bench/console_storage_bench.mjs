// Storage figures of the console's offline store in Chromium (IndexedDB on a profile on
// disk), on a store of 20,000 products and 30,000 orders served by a real kovrin-backend
// on loopback. Each figure is measured in the page on the console's own modules, beside
// a floor measured in the same run:
//   (a) hydrating every sync table from storage   vs JSON.parse of the same stored row texts;
//   (b) a full pull and merge by the sync engine  vs downloading the same pages raw;
//   (c) one applyRows of a 500-row page into the orders table, 100 subscribers
//                                                  vs copying the row map and setting 500 rows;
//   (d) the debounced flush of the orders table after one order changed
//                                                  vs JSON.stringify of that row;
//   (e) one till sale recorded offline            vs the JSON text of its order row (bytes),
//       and the longest stretch the page was blocked vs one frame (16 ms);
//   (f) the same with QUEUED (default 500) sales already waiting in the outbox, as at a
//       till offline all day                      vs the JSON text of its order row (bytes).
// The backend seeds N products and 2N orders, so it seeds 15,000 products (30,000 orders)
// and the other 5,000 products are pushed over /sync/push. The browser asks for gzip, not
// its own default that includes br: the backend's brotli takes seconds per page and would
// bury the console's own work (the difference is measured and printed first).
// Prints medians of this one run.
// Environment: BUILD_DIR (default build) or KOVRIN_BACKEND_BINARY, SEED (default 15000),
// EXTRA_PRODUCTS (default 5000), RUNS (default 3), QUEUED (default 500), KOVRIN_CHROMIUM.
/* global window -- page.evaluate callbacks run in the browser */
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchOnProfile } from '../console/bench-harness/chromium.mjs';
import { serveHarness } from '../console/bench-harness/serve.mjs';
import { call, signIn, startSeededBackend } from './seeded-backend.mjs';

const seed = Number(process.env.SEED ?? 15000);
const extraProducts = Number(process.env.EXTRA_PRODUCTS ?? 5000);
const runs = Number(process.env.RUNS ?? 3);
const queued = Number(process.env.QUEUED ?? 500);
const quickRuns = 2 * runs + 1;
const password = 'Bench-pass-2026!';
const owner = 'bench.owner@kovrin.test';
const GZIP = 'gzip, deflate';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const medianOf = (figures, field) => median(figures.map((figure) => figure[field]));
const ms = (value) => (value >= 1000 ? `${(value / 1000).toFixed(2)} s` : `${value.toFixed(1)} ms`);
const mb = (value) => `${(value / 1e6).toFixed(1)} MB`;
const kb = (value) => `${(value / 1e3).toFixed(1)} kB`;
const ratio = (value, floor) => `ratio ${(value / floor).toFixed(2)}`;
const perSecond = (count, time) => `${Math.round(count / (time / 1000)).toLocaleString('en')} rows/s`;
const seconds = (from) => `${((performance.now() - from) / 1000).toFixed(1)} s`;

const objectId = (n) =>
  Math.floor(Date.now() / 1000)
    .toString(16)
    .padStart(8, '0') + n.toString(16).padStart(16, '0');

// The further products, shaped like the seeded ones, pushed 100 at a time.
async function addProducts(server, token, count) {
  const first = await call(`${server.apiBase}/sync/pull`, { token });
  const seeded = first.body?.changes?.products?.[0];
  if (first.status !== 200 || seeded === undefined) {
    throw new Error(`no seeded product to copy: pull answered ${first.status}`);
  }
  // The backend takes from a device only the fields a device may change: drop the others.
  const template = { ...seeded };
  for (let sent = 0; sent < count; sent += 100) {
    const time = new Date().toISOString();
    const mutations = [];
    for (let n = sent; n < Math.min(sent + 100, count); ++n) {
      const number = String(n + 1).padStart(6, '0');
      mutations.push({
        id: `${Date.now().toString(36).padStart(9, '0')}-extra${n.toString(36)}`,
        table: 'products',
        op: 'upsert',
        client_time: time,
        row: {
          ...template,
          _id: objectId(n + 1),
          title: `Benchmark extra product ${number}`,
          sku: `BEX-${number}`,
          barcode: `61630${number.padStart(7, '0')}`,
          created_at: time,
          updated_at: time,
        },
      });
    }
    const answer = await call(`${server.apiBase}/sync/push`, {
      method: 'POST',
      body: { mutations },
      token,
    });
    const failed = answer.body?.results?.filter((result) => result.status !== 'ok') ?? [];
    const refusedField = /^row\.(\w+) is not a field a device may change/.exec(
      failed[0]?.reason ?? '',
    )?.[1];
    if (answer.status === 200 && sent === 0 && refusedField in template) {
      delete template[refusedField];
      sent -= 100;
      continue;
    }
    if (answer.status !== 200 || failed.length > 0) {
      throw new Error(`push failed: ${answer.status} ${JSON.stringify(failed[0] ?? answer.body)}`);
    }
  }
}

async function openHarness(context, url) {
  const page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.kovrinBench !== undefined);
  await page.evaluate(() => window.kovrinBench.instrumentStorage());
  return page;
}

const directory = mkdtempSync(join(tmpdir(), 'kovrin-storage-bench-'));
const harness = await serveHarness();
let server;
let context;
try {
  const seedStarted = performance.now();
  server = await startSeededBackend({
    databasePath: join(directory, 'bench.db'),
    seed,
    password,
    corsOrigin: harness.origin,
  });
  console.log(`seeded ${seed} products and ${2 * seed} orders in ${seconds(seedStarted)}`);
  const { token } = await signIn(server, owner, password);
  const addStarted = performance.now();
  await addProducts(server, token, extraProducts);
  console.log(
    `added ${extraProducts} products over /sync/push in ${seconds(addStarted)}: ` +
      `${seed + extraProducts} products and ${2 * seed} orders in the store`,
  );
  const backend = { apiBase: server.apiBase, token };

  context = await launchOnProfile(join(directory, 'profile'));
  const page = await openHarness(context, harness.url);

  // (b) first: its last run leaves the full tables in storage for the others.
  const addresses = await page.evaluate((b) => window.kovrinBench.pullAddresses(b), backend);
  const firstPages = addresses.slice(0, 3);
  const download = (list) =>
    page.evaluate(([b, a]) => window.kovrinBench.downloadFigure(b, a), [backend, list]);
  const brotli = await download(firstPages);
  await context.setExtraHTTPHeaders({ 'Accept-Encoding': GZIP });
  const gzip = await download(firstPages);
  console.log(
    `download of a 500-row page: ${ms(brotli.ms / firstPages.length)} with the browser's own ` +
      `Accept-Encoding (the backend answers br), ${ms(gzip.ms / firstPages.length)} with ` +
      `"${GZIP}"; the figures below ask for gzip`,
  );
  const pulls = [];
  const downloads = [];
  for (let run = 0; run < runs; ++run) {
    downloads.push(await download(addresses));
    pulls.push(await page.evaluate((b) => window.kovrinBench.pullFigure(b), backend));
  }
  const rows = pulls.at(-1).rows;
  const rowTotal = Object.values(rows).reduce((sum, count) => sum + count, 0);

  const merges = [];
  for (let run = 0; run < quickRuns; ++run) {
    merges.push(await page.evaluate((n) => window.kovrinBench.applyRowsFigure(n), run));
    await page.evaluate(() => window.kovrinBench.settleStorage());
  }
  const flushes = [];
  for (let run = 0; run < quickRuns; ++run) {
    flushes.push(await page.evaluate((n) => window.kovrinBench.flushFigure(n), run));
  }

  const hydrations = [];
  for (let run = 0; run < quickRuns; ++run) {
    await page.reload();
    await page.waitForFunction(() => window.kovrinBench !== undefined);
    await page.evaluate(() => window.kovrinBench.instrumentStorage());
    hydrations.push(await page.evaluate(() => window.kovrinBench.hydrateFigure()));
  }
  const hydrated = hydrations.at(-1).rows;
  if (hydrated.products !== rows.products || hydrated.orders !== rows.orders) {
    throw new Error(
      `hydration loaded ${JSON.stringify(hydrated)}, the pull ${JSON.stringify(rows)}`,
    );
  }
  // Last, as they add orders: on the page just reloaded, with every table loaded.
  const sales = [];
  for (let run = 0; run < quickRuns; ++run) {
    sales.push(await page.evaluate((n) => window.kovrinBench.saleFigure(n), run));
  }
  const queuedCount = await page.evaluate((n) => window.kovrinBench.queueSalesUntil(n), queued);
  const queuedSales = [];
  for (let run = quickRuns; run < 2 * quickRuns; ++run) {
    queuedSales.push(await page.evaluate((n) => window.kovrinBench.saleFigure(n), run));
  }

  console.log(
    `tables: ${Object.entries(rows)
      .filter(([, count]) => count > 0)
      .map(([name, count]) => `${name} ${count}`)
      .join(
        ', ',
      )}; medians of ${runs} runs for (b), ${quickRuns} for the others; the floors of (a), (c) and (d) are the fastest of 3 tries in each run`,
  );
  const hydrateMs = medianOf(hydrations, 'ms');
  const parseMs = medianOf(hydrations, 'floorMs');
  console.log(
    `(a) hydrate all tables from IndexedDB: ${ms(hydrateMs)} for ${rowTotal} rows ` +
      `(${mb(hydrations[0].chars)} of JSON text) vs JSON.parse of the same texts ` +
      `${ms(parseMs)}: ${ratio(hydrateMs, parseMs)}`,
  );
  const pullMs = medianOf(pulls, 'ms');
  const downloadMs = medianOf(downloads, 'ms');
  console.log(
    `(b) full pull and merge by the sync engine: ${ms(pullMs)} for ${rowTotal} rows in ` +
      `${addresses.length} pages (${perSecond(rowTotal, pullMs)}) vs raw download of the ` +
      `same pages ${ms(downloadMs)} (${perSecond(rowTotal, downloadMs)}) ` +
      `(${mb(downloads[0].bytes)} decoded): ${ratio(pullMs, downloadMs)}; while it ran the ` +
      `tables were written ${medianOf(pulls, 'tableWrites')} times ` +
      `(${mb(medianOf(pulls, 'writtenChars'))} of JSON text), every table on disk ` +
      `${ms(medianOf(pulls, 'storedAfterMs'))} after the pull ended`,
  );
  const mergeMs = medianOf(merges, 'ms');
  const copyMs = medianOf(merges, 'floorMs');
  console.log(
    `(c) applyRows of a 500-row page into ${merges[0].tableRows} orders, ` +
      `${merges[0].notified} subscribers notified: ${ms(mergeMs)} vs copying the row map ` +
      `and setting 500 rows ${ms(copyMs)}: ${ratio(mergeMs, copyMs)}`,
  );
  const flushMs = medianOf(flushes, 'ms');
  const flushChars = medianOf(flushes, 'chars');
  const rowChars = medianOf(flushes, 'rowChars');
  console.log(
    `(d) flush of the orders table (${flushes[0].rows} rows, ${mb(flushes[0].tableChars)}) ` +
      `after one order changed: ${kb(flushChars)} written vs the row's ${kb(rowChars)}: ` +
      `${ratio(flushChars, rowChars)}; ${ms(flushMs)} from the timer firing (records ` +
      `${ms(medianOf(flushes, 'textMs'))}, IndexedDB write ${ms(medianOf(flushes, 'writeMs'))}) ` +
      `vs JSON.stringify of the row ${ms(medianOf(flushes, 'floorMs'))}; the page was blocked ` +
      `at most ${ms(medianOf(flushes, 'blockMs'))} at a time from the change until the write landed`,
  );
  const written = sales.map((sale) => sale.outboxChars + sale.tableChars);
  const saleChars = medianOf(sales, 'saleChars');
  const blockMs = medianOf(sales, 'blockMs');
  console.log(
    `(e) one till sale recorded offline at ${sales[0].orders} orders and ${sales[0].products} ` +
      `products: ${kb(median(written))} written (outbox ${kb(medianOf(sales, 'outboxChars'))}, ` +
      `table rows ${kb(medianOf(sales, 'tableChars'))}) vs the sale's order row ` +
      `${kb(saleChars)}: ${ratio(median(written), saleChars)}; recorded in ` +
      `${ms(medianOf(sales, 'ms'))}; the page was blocked at most ${ms(blockMs)} at a time ` +
      `until every write landed, vs one frame of 16 ms: ${ratio(blockMs, 16)}`,
  );
  const queuedOutbox = medianOf(queuedSales, 'outboxChars');
  const queuedSaleChars = medianOf(queuedSales, 'saleChars');
  console.log(
    `(f) one till sale recorded offline with ${queuedCount} sales already queued: outbox ` +
      `${kb(queuedOutbox)} written (table rows ${kb(medianOf(queuedSales, 'tableChars'))}) vs ` +
      `the sale's order row ${kb(queuedSaleChars)}: ${ratio(queuedOutbox, queuedSaleChars)}; ` +
      `recorded in ${ms(medianOf(queuedSales, 'ms'))}, the page blocked at most ` +
      `${ms(medianOf(queuedSales, 'blockMs'))} at a time`,
  );
} finally {
  await context?.close();
  if (server !== undefined) {
    server.child.kill('SIGTERM');
    await new Promise((resolve) => server.child.once('exit', resolve));
  }
  await harness.close();
  rmSync(directory, { recursive: true, force: true });
}
