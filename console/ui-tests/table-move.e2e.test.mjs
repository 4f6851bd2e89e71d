// A till profile left by an earlier build (every sync table one JSON text, 30,000 orders
// and 20,000 products, and an offline sale in the outbox) is opened by this build, which
// moves the tables into rows. The browser is killed again and again while the move runs,
// each time a little later; after every kill each table is either still whole (with no
// rows) or moved completely, and the start after the last kill finds every row once and
// the queued sale.
/* global window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';
import { after, before, describe, it } from 'node:test';
import { spawnOnProfile } from '../bench-harness/chromium.mjs';
import { serveHarness } from '../bench-harness/serve.mjs';

// How long after the page starts loading its tables each kill comes: from before the
// whole tables are read to well into the move.
const KILL_AFTER_MS = [0, 600, 1200, 1800, 2400, 3600];

async function openHarness(browser, url) {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => window.kovrinBench !== undefined);
  return page;
}

/** Each of the two tables is whole with no rows stored, or moved with all of its rows. */
function assertWholeOrMoved(layout, expected, when) {
  for (const [table, count] of Object.entries(expected.rows)) {
    const whole = layout.wholeTables.includes(table);
    const stored = layout.storedRows[table] ?? 0;
    assert.ok(
      whole ? stored === 0 : stored === count,
      `${when}: ${table} is ${whole ? 'still whole' : 'moved'} with ${stored} of ${count} rows stored`,
    );
  }
}

describe('a profile of an earlier build opened by this one', () => {
  let harness;
  before(async () => {
    harness = await serveHarness();
  });
  after(async () => {
    await harness?.close();
  });

  it('moves every table into rows without losing a row or the queued sale, however it is killed', async (t) => {
    const profile = mkdtempSync(join(tmpdir(), 'kovrin-table-move-'));
    try {
      let expected;
      const writer = await spawnOnProfile(profile);
      try {
        const page = await openHarness(writer, harness.url);
        expected = await page.evaluate(() =>
          window.kovrinBench.writeEarlierProfile(30_000, 20_000),
        );
      } finally {
        await writer.kill();
      }

      // Each start first notes what the kill before it left, then loads and is killed.
      const leftWhole = [];
      const noteLayout = async (page, when) => {
        const layout = await page.evaluate(() => window.kovrinBench.storedLayout());
        assertWholeOrMoved(layout, expected, when);
        leftWhole.push(layout.wholeTables.length);
      };
      for (const [round, delay] of KILL_AFTER_MS.entries()) {
        const browser = await spawnOnProfile(profile);
        try {
          const page = await openHarness(browser, harness.url);
          if (round > 0) await noteLayout(page, `after a kill ${KILL_AFTER_MS[round - 1]} ms in`);
          await page.evaluate(() => window.kovrinBench.startLoadingTables());
          // The moment of the kill is the point of this test, not a wait for something.
          await pause(delay);
        } finally {
          await browser.kill();
        }
      }

      const reader = await spawnOnProfile(profile);
      try {
        const page = await openHarness(reader, harness.url);
        await noteLayout(page, `after a kill ${KILL_AFTER_MS.at(-1)} ms in`);
        // The first kill came before the move had committed: a later start redid it.
        t.diagnostic(`tables left whole by the kills: ${leftWhole.join(', ')}`);
        assert.ok(leftWhole[0] > 0, `the kills left ${leftWhole.join(', ')} tables whole`);
        const loaded = await page.evaluate(() => window.kovrinBench.loadedProfile());
        assert.deepEqual(loaded.wholeTables, []);
        for (const [table, count] of Object.entries(expected.rows)) {
          assert.equal(loaded.rows[table], count, `${table} loaded`);
          assert.equal(loaded.storedRows[table], count, `${table} stored as rows`);
        }
        assert.deepEqual(loaded.outboxIds, [expected.saleId]);
        assert.equal(loaded.saleRowLoaded, true);
      } finally {
        await reader.kill();
      }
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });
});
