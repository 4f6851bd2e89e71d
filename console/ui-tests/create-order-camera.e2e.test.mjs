// The create-order screen's camera scan in Chromium against a real kovrin-backend seeded
// with the demo shop: Chromium's fake camera shows a demo product's EAN-13; the code is
// looked up on the backend, the product lands on the order once with "✓ <title>", and
// the scanner stays open for the next code without adding the one still held up again.
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium } from './browser.mjs';
import { ean13Symbol, y4mOf } from './camera-feed.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  closeAll,
  closePages,
  openSignedIn,
  startLiveBackend,
} from './live-backend.mjs';
import { demoProducts, scannableProduct } from './till-support.mjs';

describe('camera scanning on the create-order screen', () => {
  let backend;
  let browser;
  let opened;
  let folder;
  let product;

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    const session = await backend.signIn(DEMO_OWNER);
    const products = await demoProducts(backend, session.token);
    // A code the backend's search finds in this product only.
    product = scannableProduct(products, (entry) =>
      products.every((other) => other === entry || !(other.barcode ?? '').includes(entry.barcode)),
    );
    assert.ok(product, 'the demo shop has a product with its own EAN-13');
    folder = await mkdtemp(join(tmpdir(), 'kovrin-co-camera-'));
    const video = join(folder, 'code.y4m');
    await writeFile(video, y4mOf(await ean13Symbol(product.barcode)));
    browser = await launchChromium({
      args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
    });
    opened = await openSignedIn(browser, backend, session, { path: '/create-order', ...DESKTOP });
    await opened.context.grantPermissions(['camera'], { origin: new URL(consoleUrl()).origin });
  });

  after(async () => {
    await closePages([opened]);
    await closeAll(browser, backend);
    if (folder !== undefined) await rm(folder, { recursive: true, force: true });
  });

  it('adds the product held up to the camera once and keeps scanning', async () => {
    const page = opened.page;
    const lines = page.getByRole('list', { name: 'Order lines' }).getByRole('listitem');
    await page.getByRole('button', { name: 'Scan', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Scan' });
    await dialog
      .getByRole('status')
      .filter({ hasText: `✓ ${product.title}` })
      .waitFor({ timeout: 30_000 });
    // The code is still in view: the scanner reads on, and adds nothing more.
    await dialog.getByText(`✓ ${product.title}`).waitFor({ state: 'detached' });
    await dialog.getByText('Hold the barcode up to the camera').waitFor();
    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });
    // The order behind the dialog: one line of one unit.
    await lines.filter({ hasText: product.title }).waitFor();
    assert.equal(await lines.count(), 1);
    assert.equal(await page.getByLabel(`Quantity of ${product.title}`).inputValue(), '1');
  });
});
