// A durable table write in Chromium survives the browser being killed the moment the
// write resolves, whether the table went to IndexedDB as a string (small) or as a Blob
// (large), and reads back as the same text; an offline sale queued beside it (the
// outbox, strict writes of strings) survives the same kill.
/* global window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { spawnOnProfile } from '../bench-harness/chromium.mjs';
import { serveHarness } from '../bench-harness/serve.mjs';

async function openHarness(browser, url) {
  const page = browser.context.pages()[0] ?? (await browser.context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => window.kovrinBench !== undefined);
  return page;
}

describe('a durable table write killed at once', () => {
  let harness;
  before(async () => {
    harness = await serveHarness();
  });
  after(async () => {
    await harness?.close();
  });

  for (const [label, rowCount, container] of [
    ['a small table', 3, 'string'],
    ['an orders table of 30,000 rows', 30_000, 'Blob'],
  ]) {
    it(`keeps ${label}, stored as a ${container}, and the sale queued before it`, async () => {
      const profile = mkdtempSync(join(tmpdir(), 'kovrin-blob-durability-'));
      try {
        const writer = await spawnOnProfile(profile);
        let written;
        let sale;
        try {
          const page = await openHarness(writer, harness.url);
          sale = await page.evaluate(() => window.kovrinBench.queueSale(1));
          written = await page.evaluate((n) => window.kovrinBench.writeTableDurably(n), rowCount);
        } finally {
          await writer.kill();
        }
        assert.equal(sale.savedToDisk, true);

        const reader = await spawnOnProfile(profile);
        try {
          const page = await openHarness(reader, harness.url);
          const stored = await page.evaluate(() => window.kovrinBench.storedTableText());
          assert.deepEqual(stored, { container, ...written });
          const sales = await page.evaluate(() => window.kovrinBench.storedSales());
          assert.deepEqual(sales.outboxIds, [sale.clientUuid]);
        } finally {
          await reader.kill();
        }
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    });
  }
});
