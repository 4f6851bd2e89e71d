// The product editor's camera scan in Chromium against a real kovrin-backend with the demo
// shop: Chromium's fake camera shows an EAN-13; scanning from a variant row puts the code
// into that row's barcode only, scanning from the Identifiers card into the product's,
// and both are saved to the backend.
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
  dismissPayoutPrompt,
  openSignedIn,
  startLiveBackend,
  until,
} from './live-backend.mjs';

// A valid EAN-13 that no demo product carries.
const CODE = '5901234123457';

describe('camera scanning in the product editor', () => {
  let backend;
  let browser;
  let opened;
  let folder;
  let session;

  const page = () => opened.page;
  const bar = () => page().getByRole('region', { name: 'Unsaved changes' });

  const newProduct = async (body) => {
    const answer = await backend.api('POST', '/products', { token: session.token, body });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    return answer.body.product ?? answer.body;
  };
  const stored = async (id) =>
    (await backend.api('GET', `/products/${id}`, { token: session.token })).body;

  const open = async (product) => {
    await page().goto(new URL(`/product/${product._id}`, page().url()).href);
    await until(
      'the loaded form',
      async () =>
        (await page().getByLabel('Title', { exact: true }).inputValue()) === product.title,
    );
  };

  const scan = async (button) => {
    await page().getByRole('button', { name: button }).click();
    const dialog = page().getByRole('dialog', { name: 'Scan barcode' });
    await dialog.waitFor();
    // The first code read closes the scanner.
    await dialog.waitFor({ state: 'detached', timeout: 30_000 });
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    session = await backend.signIn(DEMO_OWNER);
    folder = await mkdtemp(join(tmpdir(), 'kovrin-pe-camera-'));
    const video = join(folder, 'code.y4m');
    await writeFile(video, y4mOf(await ean13Symbol(CODE)));
    browser = await launchChromium({
      args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
    });
    opened = await openSignedIn(browser, backend, session, { path: '/products', ...DESKTOP });
    await opened.context.grantPermissions(['camera'], { origin: new URL(consoleUrl()).origin });
    await dismissPayoutPrompt(page(), session.seller);
  });

  after(async () => {
    await closePages([opened]);
    await closeAll(browser, backend);
    if (folder !== undefined) await rm(folder, { recursive: true, force: true });
  });

  it('puts the code into the barcode of the variant row that opened the scanner', async () => {
    const product = await newProduct({
      title: 'Kanga print',
      price: 600,
      variants: [
        { name: 'Red', options: { Color: 'Red' } },
        { name: 'Blue', options: { Color: 'Blue' } },
      ],
    });
    await open(product);
    await scan('Scan barcode of Blue');
    const blue = page().getByRole('textbox', { name: 'Barcode of Blue' });
    await until('the scanned code', async () => (await blue.inputValue()) === CODE);
    assert.equal(await page().getByRole('textbox', { name: 'Barcode of Red' }).inputValue(), '');
    await bar().getByRole('button', { name: 'Save' }).click();
    await bar().waitFor({ state: 'detached' });
    const saved = await stored(product._id);
    assert.deepEqual(
      saved.variants.map((variant) => [variant.name, variant.barcode]),
      [
        ['Red', ''],
        ['Blue', CODE],
      ],
    );
    // A barcode belongs to one product of the store: free it for the next test.
    await backend.api('DELETE', `/products/${product._id}`, { token: session.token });
  });

  it("puts the code into the product's own barcode", async () => {
    const product = await newProduct({ title: 'Kanga plain', price: 500 });
    await open(product);
    await scan('Scan barcode');
    await until(
      'the scanned code',
      async () =>
        (await page().getByLabel('Barcode (ISBN, UPC, GTIN, etc.)').inputValue()) === CODE,
    );
    await bar().getByRole('button', { name: 'Save' }).click();
    await bar().waitFor({ state: 'detached' });
    assert.equal((await stored(product._id)).barcode, CODE);
  });
});
