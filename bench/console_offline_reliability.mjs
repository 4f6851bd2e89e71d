// Crash run of the console's offline store in Chromium. ROUNDS times (default 50): queue a
// till sale through the console's own createOfflineOrder, and the moment that call
// resolves kill the browser (SIGKILL to its whole process group: no shutdown, no flush);
// restart Chromium on the same profile and check that every sale queued so far is in the
// outbox. Prints `lost X / N`, the delays from the call resolving to the kill, and, as a
// check that the kill really cut the browser short, how often the sale's row had also
// reached the orders table, whose write is debounced and not awaited.
// A round whose kill came later than 50 ms after the call resolved (a busy machine) does
// not count towards the N; its sale is still checked, and another round is added.
// Exit code 1 when a sale was lost. Environment: ROUNDS, KOVRIN_CHROMIUM.
/* global window -- page.evaluate callbacks run in the browser */
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnOnProfile } from '../console/bench-harness/chromium.mjs';
import { serveHarness } from '../console/bench-harness/serve.mjs';

const rounds = Number(process.env.ROUNDS ?? 50);
const killWithinMs = 50;
// Late kills add rounds, up to this many in all.
const maxRounds = 2 * rounds;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function openHarness(browser, url) {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.kovrinBench !== undefined);
  return page;
}

const profile = mkdtempSync(join(tmpdir(), 'kovrin-crash-profile-'));
const harness = await serveHarness();
const queued = [];
const lost = new Set();
let notSaved = 0;
let rowReachedTable = 0;
const inTime = () => queued.filter((sale) => sale.delay <= killWithinMs);
const started = performance.now();
try {
  // Each start checks the sales of the rounds before it, then queues one and is killed.
  for (;;) {
    const browser = await spawnOnProfile(profile);
    const page = await openHarness(browser, harness.url);
    const stored = await page.evaluate(() => window.kovrinBench.storedSales());
    const inOutbox = new Set(stored.outboxIds);
    for (const sale of queued) {
      if (!inOutbox.has(sale.clientUuid) && !lost.has(sale.clientUuid)) {
        lost.add(sale.clientUuid);
        console.log(`round ${sale.round}: sale ${sale.clientUuid} is missing from the outbox`);
      }
    }
    const latest = queued.at(-1);
    if (latest !== undefined && stored.orderRowIds.includes(latest.orderId)) rowReachedTable += 1;
    if (inTime().length >= rounds || queued.length >= maxRounds) {
      await browser.kill();
      break;
    }

    const round = queued.length;
    const sale = await page.evaluate((n) => window.kovrinBench.queueSale(n), round);
    const killedAt = await browser.kill();
    if (!sale.savedToDisk) notSaved += 1;
    queued.push({ round, ...sale, delay: killedAt - sale.resolvedAt });
    if (queued.length % 10 === 0) {
      console.log(`${queued.length} rounds, ${lost.size} lost so far`);
    }
  }
} finally {
  await harness.close();
  rmSync(profile, { recursive: true, force: true });
}

const counted = inTime();
const late = queued.filter((sale) => sale.delay > killWithinMs);
const delays = queued.map((sale) => sale.delay);
const lostOf = (sales) => sales.filter((sale) => lost.has(sale.clientUuid)).length;
console.log(
  `lost ${lostOf(counted)} / ${counted.length} (each sale checked after every later restart; ` +
    `${((performance.now() - started) / 1000).toFixed(0)} s in all)`,
);
console.log(
  `kill delay after createOfflineOrder resolved: median ${median(delays).toFixed(1)} ms, ` +
    `max ${Math.max(...delays).toFixed(1)} ms over all ${queued.length} rounds; ` +
    `max of the counted rounds ${Math.max(...counted.map((sale) => sale.delay)).toFixed(1)} ms`,
);
if (late.length > 0) {
  console.log(
    `${late.length} rounds killed later than ${killWithinMs} ms were not counted and repeated ` +
      `(lost among them: ${lostOf(late)})`,
  );
}
if (counted.length < rounds) {
  console.log(`only ${counted.length} of ${rounds} rounds were killed within ${killWithinMs} ms`);
}
console.log(
  `createOfflineOrder reported the sale not saved to disk: ${notSaved} / ${queued.length}`,
);
console.log(
  `the sale's row had also reached the orders table (debounced, not awaited): ` +
    `${rowReachedTable} / ${queued.length}`,
);
process.exit(lost.size > 0 || counted.length < rounds ? 1 : 0);
