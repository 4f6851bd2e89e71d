// Camera scanning at the till, in Chromium against a real kovrin-backend seeded with the
// demo shop. Chromium's fake camera plays a YUV4MPEG2 file made here: the EAN-13 of a demo
// product drawn from the reader package's own writer, or a blank picture. The real reader
// decodes the picture and the product lands in the cart with its price; closing the
// dialog turns the camera off; a blocked camera says so and offers "Try again". No
// request leaves loopback, the reader's .wasm included.
/* global localStorage, navigator, window -- page.evaluate callbacks run in the browser */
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
  openSignedIn,
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import {
  demoProducts,
  firstPull,
  scanBurst,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

/** Keeps every stream the page's camera requests hand out, to check their tracks later. */
function recordCameraStreams() {
  const streams = [];
  window.cameraStreamsForTest = streams;
  const original = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = async (constraints) => {
    const stream = await original(constraints);
    streams.push(stream);
    return stream;
  };
}

const trackStates = (page) =>
  page.evaluate(() =>
    (window.cameraStreamsForTest ?? []).flatMap((stream) =>
      stream.getTracks().map((track) => track.readyState),
    ),
  );

describe('camera scanning at the till, in Chromium', () => {
  let backend;
  let session;
  let folder;
  let product;
  const started = [];

  /**
   * Chromium with a fake camera playing `video`; a till page on it, signed in, with the
   * camera allowed (or not), every request URL kept, and the camera streams recorded.
   */
  async function openTill(video, { allowCamera }) {
    const browser = await launchChromium({
      args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
    });
    started.push(browser);
    const opened = await openSignedIn(browser, backend, session, { path: '/pos', ...DESKTOP });
    started.push(opened.context);
    const requests = [];
    opened.page.on('request', (request) => requests.push(request.url()));
    if (allowCamera) {
      await opened.context.grantPermissions(['camera'], { origin: new URL(consoleUrl()).origin });
    }
    await opened.context.addInitScript(recordCameraStreams);
    await opened.page.reload();
    await firstPull(opened.page);
    await opened.page
      .getByRole('list', { name: 'Products' })
      .getByRole('listitem')
      .first()
      .waitFor();
    return { ...opened, requests };
  }

  const offLoopback = (requests) =>
    requests.filter((url) => !['127.0.0.1', 'localhost'].includes(new URL(url).hostname));

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    session = await backend.signIn(DEMO_OWNER);
    product = scannableProduct(await demoProducts(backend, session.token));
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
    folder = await mkdtemp(join(tmpdir(), 'kovrin-camera-'));
    await writeFile(join(folder, 'code.y4m'), y4mOf(await ean13Symbol(product.barcode)));
    await writeFile(join(folder, 'blank.y4m'), y4mOf(null));
  });

  after(async () => {
    for (const thing of started.reverse()) await thing.close();
    await closeAll(backend);
    if (folder !== undefined) await rm(folder, { recursive: true, force: true });
  });

  it('puts the product held up to the camera in the cart with its price', async () => {
    const { page, errors, requests } = await openTill(join(folder, 'code.y4m'), {
      allowCamera: true,
    });
    const dialog = page.getByRole('dialog', { name: 'Scan barcode' });
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');

    await page.getByRole('button', { name: 'Scan barcode' }).click();
    await dialog.waitFor();
    await until('the scanned line', async () => (await lines.count()) === 1, 30_000);
    assert.match(
      await lines.first().innerText(),
      new RegExp(`${product.title}[\\s\\S]*${tillMoney(product.price)} × 1`),
    );
    await dialog.waitFor({ state: 'detached' });

    const tracks = await trackStates(page);
    assert.ok(tracks.length > 0, 'the camera was opened');
    assert.deepEqual(
      tracks.filter((state) => state !== 'ended'),
      [],
      'every camera track stopped',
    );
    const wasm = requests.filter((url) => url.endsWith('.wasm'));
    assert.equal(wasm.length, 1, `one .wasm fetched: ${JSON.stringify(wasm)}`);
    assert.equal(new URL(wasm[0]).origin, new URL(consoleUrl()).origin, 'from the console');
    assert.deepEqual(offLoopback(requests), [], 'no request left loopback');

    // A self-checkout kiosk offers no camera scanning.
    await page.evaluate(() => {
      localStorage.setItem('kiosk_active', '1');
      localStorage.setItem('kiosk_exit_pin', '1234');
    });
    await page.reload();
    await page.getByRole('list', { name: 'Products' }).getByRole('listitem').first().waitFor();
    assert.equal(await page.getByRole('button', { name: 'Scan barcode' }).count(), 0);
    assert.deepEqual(errors, [], 'the page threw');
  });

  it('keeps the scanner off while open, and turns the camera off when closed', async () => {
    const { page, errors, requests } = await openTill(join(folder, 'blank.y4m'), {
      allowCamera: true,
    });
    const dialog = page.getByRole('dialog', { name: 'Scan barcode' });
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');

    await page.getByRole('button', { name: 'Scan barcode' }).click();
    await dialog.getByText('Hold the barcode up to the camera').waitFor();
    // A wedge scan while the dialog is open adds nothing. It ends in Tab (a scanner may end
    // with either): Enter would press the focused Close button.
    await page.keyboard.type(product.barcode, { delay: 5 });
    await page.keyboard.press('Tab');
    await shootPair(page, 'pos-camera-scanning', async () => {
      await dialog.getByText('Hold the barcode up to the camera').waitFor();
    });
    assert.equal(await lines.count(), 0, 'the wedge scanner waited');
    assert.ok((await trackStates(page)).includes('live'), 'the camera is on while open');

    await dialog.getByRole('button', { name: 'Close' }).click();
    await dialog.waitFor({ state: 'detached' });
    const tracks = await trackStates(page);
    assert.deepEqual(
      tracks.filter((state) => state !== 'ended'),
      [],
      'every camera track stopped',
    );

    // The wedge scanner is back once the dialog has closed.
    await scanBurst(page, product.barcode);
    await until('the wedge-scanned line', async () => (await lines.count()) === 1);
    assert.deepEqual(offLoopback(requests), [], 'no request left loopback');
    assert.deepEqual(errors, [], 'the page threw');
  });

  it('says when the reader could not load, and "Try again" loads it afresh', async () => {
    const { page, errors, requests } = await openTill(join(folder, 'code.y4m'), {
      allowCamera: true,
    });
    const dialog = page.getByRole('dialog', { name: 'Scan barcode' });
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
    // The first fetch of the reader's .wasm fails, as on a damaged install.
    await page.route('**/*.wasm', (route) => route.abort());

    await page.getByRole('button', { name: 'Scan barcode' }).click();
    await dialog.getByText('Could not start the camera.').waitFor();
    assert.deepEqual(
      (await trackStates(page)).filter((state) => state !== 'ended'),
      [],
      'the camera is off again',
    );

    await page.unroute('**/*.wasm');
    await dialog.getByRole('button', { name: 'Try again' }).click();
    await until('the scanned line', async () => (await lines.count()) === 1, 30_000);
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(offLoopback(requests), [], 'no request left loopback');
    assert.deepEqual(errors, [], 'the page threw');
  });

  it('says the camera was blocked, and "Try again" asks again', async () => {
    const { page, errors, requests } = await openTill(join(folder, 'code.y4m'), {
      allowCamera: false,
    });
    const dialog = page.getByRole('dialog', { name: 'Scan barcode' });
    const blocked =
      'Camera access was blocked. Allow the camera for this site in the address bar, then try again.';

    await page.getByRole('button', { name: 'Scan barcode' }).click();
    await dialog.getByText(blocked).waitFor();
    const tryAgain = dialog.getByRole('button', { name: 'Try again' });
    await tryAgain.waitFor();
    await shootPair(page, 'pos-camera-blocked', async () => {
      await dialog.getByText(blocked).waitFor();
    });

    // Allowed now: the next try opens the camera and reads the code.
    await page.context().grantPermissions(['camera'], { origin: new URL(consoleUrl()).origin });
    await tryAgain.click();
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
    await until('the scanned line', async () => (await lines.count()) === 1, 30_000);
    await dialog.waitFor({ state: 'detached' });
    assert.deepEqual(offLoopback(requests), [], 'no request left loopback');
    assert.deepEqual(errors, [], 'the page threw');
  });
});
