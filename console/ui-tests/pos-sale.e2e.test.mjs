// A counter sale from the till's payment sheet in Chromium, against a real kovrin-backend
// seeded with the demo shop and a real kovrin-printer-sim on a loopback port: cash with
// change, the receipt printed by itself, the order in the order list and fiscalised;
// the same sale forced offline, queued and synced once back online; and a business sale
// with a buyer's KRA PIN, recorded by the backend online and refused offline.
//
// The page runs in plain Chromium, where the desktop shell's bridge is absent. The test
// gives the page a bridge whose only command, print_escpos, writes the receipt bytes over
// a real TCP connection to the simulator, as the shell's LAN transport does.
/* global document, KeyboardEvent, window, localStorage -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { Buffer } from 'node:buffer';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import process from 'node:process';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  openSignedIn,
  readSyncKey,
  requestJson,
  shootPair,
  startLiveBackend,
  until,
  writeSyncKey,
} from './live-backend.mjs';
import { consoleRoot } from './gallery-server.mjs';
import {
  closeTill,
  demoProducts,
  firstPull,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

const printerSimBinary = resolve(
  process.env.KOVRIN_PRINTER_SIM_BINARY ?? join(consoleRoot, '../build/bin/kovrin-printer-sim'),
);

/** The simulator on a free loopback port, writing each job into a fresh folder. */
async function startPrinterSim() {
  assert.ok(existsSync(printerSimBinary), `kovrin-printer-sim is not built at ${printerSimBinary}`);
  const outDir = mkdtempSync(join(tmpdir(), 'kovrin-pos-sale-jobs-'));
  const child = spawn(printerSimBinary, ['--port', '0', '--out', outDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const port = await until('the printer simulator to listen', async () => {
    if (child.exitCode !== null) throw new Error(`kovrin-printer-sim exited:\n${output}`);
    const match = /listening on 127\.0\.0\.1:(\d+)/.exec(output);
    return match === null ? undefined : Number(match[1]);
  });
  const jobFile = (n, ext) => join(outDir, `job-${String(n).padStart(4, '0')}.${ext}`);
  let read = 0;
  return {
    port,
    jobCount() {
      let n = 0;
      while (existsSync(jobFile(n + 1, 'json'))) n += 1;
      return n;
    },
    /**
     * The job after the last one read: its text rendering and the QR codes read back from
     * its picture (the report is written last, so once it exists the job is complete).
     */
    async nextJob() {
      const n = read + 1;
      await until(`receipt job ${n}`, async () => existsSync(jobFile(n, 'json')));
      read = n;
      const report = JSON.parse(readFileSync(jobFile(n, 'json'), 'utf8'));
      return { text: readFileSync(jobFile(n, 'txt'), 'utf8'), qrCodes: report.qr_decoded ?? [] };
    },
    async close() {
      if (child.exitCode === null) {
        const exited = new Promise((done) => child.once('exit', done));
        child.kill('SIGTERM');
        await exited;
      }
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}

/** Writes bytes to host:port on one connection and resolves once it is closed. */
function sendOverTcp({ host, port, bytes }) {
  return new Promise((done, fail) => {
    const socket = connect({ host, port }, () => {
      socket.end(Buffer.from(bytes));
    });
    socket.on('error', (error) => fail(`Could not reach ${host}:${port} (${error.message})`));
    socket.on('close', (hadError) => {
      if (!hadError) done(null);
    });
  });
}

/** Money as the printed receipt shows it: "KES 1,250.00". */
function receiptMoney(shillings) {
  const format = new Intl.NumberFormat('en-US', {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  });
  return `KES ${format.format(shillings)}`;
}

/**
 * The completed sale's note online: syncing, then, as its row comes back from the backend,
 * synced, then its CU number. A quick backend can be past the first by the time it is read.
 */
const ONLINE_SALE_NOTE =
  /^(Syncing now|Synced) - KRA eTIMS receipt is generated automatically\.$|^KRA eTIMS CU /;

describe('the payment sheet at the till, with a receipt printer', () => {
  let browser;
  let backend;
  let sim;
  let opened;
  let product;
  let token;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const orderRows = async () => (await readSyncKey(page(), 'table.orders'))?.rows ?? [];

  /**
   * A scanner's burst: the code's key presses then Enter, played inside the page in one
   * go, so a busy machine cannot stretch the gaps between them into human typing.
   */
  const scan = (code) =>
    page().evaluate((keys) => {
      for (const key of [...keys, 'Enter']) {
        document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      }
    }, code);

  /** Two scans of the product: one line of quantity 2. */
  const ringUpTwo = async () => {
    await page().locator('.pos-grid, [aria-label="Products"]').first().waitFor();
    await scan(product.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    await scan(product.barcode);
    await until('quantity 2', async () =>
      (await cartLines().first().innerText()).includes(`${tillMoney(product.price)} × 2`),
    );
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().waitFor();
  };

  const pressKeys = async (digits) => {
    const keypad = sheet().getByRole('group', { name: 'Keypad' });
    for (const key of digits) {
      await keypad.getByRole('button', { name: key, exact: true }).click();
    }
  };

  /** The order id of the newest row in the orders table with this number. */
  const rowByNumber = async (orderNumber) =>
    (await orderRows()).find((row) => row.order_number === orderNumber);

  const shownSaleNumber = async () => {
    const text = await sheet()
      .getByText(/^Sale /)
      .innerText();
    return text.replace(/^Sale /, '').trim();
  };

  /** Forced offline is a stored flag the console reads as it starts. */
  const setForcedOffline = async (on) => {
    await writeSyncKey(page(), 'forced_offline', on);
    await page().reload();
    await page()
      .getByRole('status')
      .filter({ hasText: on ? /^Forced offline$/ : /^Online$/ })
      .first()
      .waitFor();
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    sim = await startPrinterSim();
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    product = scannableProduct(await demoProducts(backend, token), (entry) => entry.price > 0);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');

    opened = await openSignedIn(browser, backend, session, { path: '/pos', ...DESKTOP });
    await opened.context.exposeBinding('kovrinTestSendTcp', (_source, args) => sendOverTcp(args));
    await opened.context.addInitScript(() => {
      window.kovrinShell = {
        invoke: (command, args) =>
          command === 'print_escpos'
            ? window.kovrinTestSendTcp(args)
            : Promise.reject(`${command} is not available here`),
        notification: {
          isPermissionGranted: () => Promise.resolve(false),
          requestPermission: () => Promise.resolve('denied'),
          send: () => undefined,
        },
      };
    });
    // The till's printer: the simulator as a LAN printer, printing every sale by itself.
    await page().evaluate((port) => {
      localStorage.setItem(
        'pos_printer_config',
        JSON.stringify({
          enabled: true,
          transport: 'lan',
          host: '127.0.0.1',
          port,
          paperWidth: 80,
          autoPrintOnSale: true,
          openDrawerOnCash: true,
          printMerchantCopy: false,
        }),
      );
    }, sim.port);
    await page().reload();
    await firstPull(page());
  });

  after(() => closeTill(opened, browser, sim, backend));

  it('takes cash with change, prints the receipt and the order is fiscalised', async () => {
    await ringUpTwo();
    const totalShillings = Math.round(product.price * 2 * 100) / 100;
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    // A tap outside an untouched sheet closes it.
    await page().mouse.click(5, 400);
    await sheet().waitFor({ state: 'detached' });
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    // The next thousand above the total (at most 7 keypad characters).
    const handed = (Math.floor(totalShillings / 1000) + 1) * 1000;
    await pressKeys(String(handed));
    const change = handed - totalShillings;
    await sheet()
      .getByText(`Change ${tillMoney(change)}`)
      .waitFor();
    // With cash typed, a tap outside loses nothing: the sheet stays.
    await page().mouse.click(5, 400);
    await sheet()
      .getByText(`Change ${tillMoney(change)}`)
      .waitFor();
    await shootPair(page(), 'pos-sale-cash', () => sheet().getByText('CASH RECEIVED').waitFor());

    await sheet()
      .getByRole('button', { name: `Confirm cash · ${tillMoney(totalShillings)}` })
      .click();
    await sheet().getByText('CHANGE', { exact: true }).waitFor();
    await sheet().getByText(tillMoney(change), { exact: true }).waitFor();
    await sheet().getByText(ONLINE_SALE_NOTE).waitFor();

    // Printed by itself: the line, its quantity and the total reach the printer.
    const { text: receipt, qrCodes } = await sim.nextJob();
    assert.ok(receipt.includes(product.title.slice(0, 20)), receipt);
    assert.ok(receipt.includes(`2 x ${receiptMoney(product.price)}`), receipt);
    assert.match(receipt, new RegExp(`TOTAL\\s+${receiptMoney(totalShillings)}`), receipt);
    // Under the total: what was handed over, the change, and who served.
    assert.match(receipt, new RegExp(`Cash\\s+${receiptMoney(handed)}`), receipt);
    assert.match(receipt, new RegExp(`Change\\s+${receiptMoney(change)}`), receipt);
    assert.match(receipt, /Served by\s+\S/, receipt);
    await sheet().getByRole('button', { name: 'Printed' }).waitFor();
    assert.equal(await page().evaluate(() => localStorage.getItem('pos.last_method')), 'cash');

    // Until it is fiscalised the receipt's QR code is the sale's receipt link, which ends
    // in the sale's client id.
    assert.equal(qrCodes.length, 1, receipt);
    const clientUuid = qrCodes[0].split('/').pop();
    const row = await until('the sale in the orders table', async () =>
      (await orderRows()).find((entry) => entry.client_uuid === clientUuid),
    );
    await shootPair(page(), 'pos-sale-done', () => sheet().getByText('CHANGE').waitFor());

    // The receipt that printed by itself was provisional; once the backend has fiscalised
    // the sale, the fiscal one is offered while the sale is still on show.
    await sheet().getByRole('button', { name: 'Print fiscal receipt' }).click();
    const { text: fiscal } = await sim.nextJob();
    assert.match(fiscal, /eTIMS: (?!pending)\S+/, fiscal);
    assert.ok(!fiscal.includes('PROVISIONAL'), fiscal);

    await sheet().getByRole('button', { name: 'New sale' }).click();
    await sheet().waitFor({ state: 'detached' });
    assert.equal(await cartLines().count(), 0, 'the next sale starts empty');

    // Pushed, recorded by the backend and fiscalised: the row comes back with a CU number.
    const synced = await until('the eTIMS CU number', async () => {
      const current = (await orderRows()).find((entry) => entry.client_uuid === row.client_uuid);
      return typeof current?.etims_cu_number === 'string' && current.etims_cu_number !== ''
        ? current
        : undefined;
    });
    assert.equal(synced.etims_sync_status, 'synced');
    await page().goto(new URL('/orders', page().url()).href);
    await page().getByText(synced.order_number, { exact: true }).first().waitFor();
    assert.equal(sim.jobCount(), 2, 'the receipt printed by itself and the fiscal one asked for');
  });

  it('queues the same sale while forced offline and syncs it once back online', async () => {
    await page().goto(new URL('/pos', page().url()).href);
    await page().evaluate(() => localStorage.setItem('pos.last_method', 'cash'));
    await setForcedOffline(true);
    await ringUpTwo();
    await sheet()
      .getByText('Offline - the sale is saved on this device and syncs later.')
      .waitFor();
    // The last tender stored on this device opens preselected.
    await sheet().getByRole('radio', { name: /^Cash/, checked: true }).waitFor();
    const totalShillings = Math.round(product.price * 2 * 100) / 100;
    // M-Pesa offline is recorded by hand, for the net (no fee), with no prompt to send.
    await sheet()
      .getByRole('radio', { name: /^M-Pesa/ })
      .click();
    await sheet().getByText('Go online to send an M-Pesa prompt').waitFor();
    await sheet()
      .getByRole('button', { name: `Record M-Pesa · ${tillMoney(totalShillings)}` })
      .waitFor();
    await shootPair(page(), 'pos-sale-mpesa-offline', () =>
      sheet().getByText('Go online to send an M-Pesa prompt').waitFor(),
    );
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    await sheet().getByRole('button', { name: 'Exact' }).click();
    await sheet()
      .getByRole('button', { name: `Confirm cash · ${tillMoney(totalShillings)}` })
      .click();
    await sheet()
      .getByText(
        "Saved on this device - it will sync and get its KRA eTIMS receipt when you're back online.",
      )
      .waitFor();
    const number = await shownSaleNumber();
    assert.match(number, /^OFF-/, 'an offline sale carries a device number');
    // The table reaches storage a moment after the screen shows the sale.
    const queued = await until('the queued row', () => rowByNumber(number));
    assert.equal(queued.etims_sync_status, 'pending');
    await until('the sale in the outbox', async () =>
      ((await readSyncKey(page(), 'outbox')) ?? []).some((entry) => entry.row?._id === queued._id),
    );
    await sim.nextJob();
    await sheet().getByRole('button', { name: 'New sale' }).click();

    // The till's Orders tab and the order list show it waiting.
    await page()
      .getByRole('navigation', { name: 'Till' })
      .getByRole('button', { name: 'Orders' })
      .click();
    const sale = page().getByRole('listitem').filter({ hasText: number });
    await sale.getByText('Syncing').waitFor();
    await sale.getByText('eTIMS pending').waitFor();
    await page().goto(new URL('/orders', page().url()).href);
    const listed = page().getByRole('row').filter({ hasText: number });
    await listed.getByText('eTIMS pending').waitFor();

    // Back online: pushed, given its real number and fiscalised.
    await page()
      .getByRole('switch', { name: /^Offline mode/ })
      .click();
    const synced = await until('the synced sale', async () => {
      const current = (await orderRows()).find((entry) => entry.client_uuid === queued.client_uuid);
      return current !== undefined &&
        !current.order_number.startsWith('OFF-') &&
        current.etims_sync_status === 'synced'
        ? current
        : undefined;
    });
    assert.ok(synced.etims_cu_number, 'the synced sale has its CU number');
    await page().reload();
    await page()
      .getByRole('row')
      .filter({ hasText: synced.order_number })
      .getByText('eTIMS synced')
      .waitFor();
  });

  it('records a business sale through the backend online and refuses it offline', async () => {
    const pin = 'P051234567X';
    await page().goto(new URL('/pos', page().url()).href);

    const business = async () => {
      await sheet().getByRole('switch', { name: 'Business sale (B2B)' }).click();
      // Typed in lower case, upper-cased as it is typed.
      await sheet().getByLabel('KRA PIN').fill(pin.toLowerCase());
      assert.equal(await sheet().getByLabel('KRA PIN').inputValue(), pin);
      await sheet().getByRole('radio', { name: /^Cash/ }).click();
      await sheet().getByRole('button', { name: 'Exact' }).click();
    };
    const totalShillings = Math.round(product.price * 2 * 100) / 100;
    const confirm = () =>
      sheet()
        .getByRole('button', { name: `Confirm cash · ${tillMoney(totalShillings)}` })
        .click();

    // Offline first: refused with the B2B message, and nothing is recorded.
    await setForcedOffline(true);
    await ringUpTwo();
    await business();
    await sheet()
      .getByText('B2B sales need a live connection for KRA buyer-PIN validation.')
      .waitFor();
    const rowsBefore = (await orderRows()).length;
    const outboxBefore = ((await readSyncKey(page(), 'outbox')) ?? []).length;
    await confirm();
    await sheet()
      .getByText(
        'Business (B2B) sales with a KRA PIN need a live connection for eTIMS buyer validation. Reconnect and try again.',
      )
      .waitFor();
    assert.equal((await orderRows()).length, rowsBefore, 'no order row was made');
    assert.equal(((await readSyncKey(page(), 'outbox')) ?? []).length, outboxBefore);
    await shootPair(page(), 'pos-sale-b2b-offline', () => sheet().getByLabel('KRA PIN').waitFor());

    // Online: the refused sale's cart is still there after the reload, and the backend
    // records it with the buyer's PIN.
    await setForcedOffline(false);
    await until('the kept cart', async () =>
      (await cartLines().first().innerText()).includes(`${tillMoney(product.price)} × 2`),
    );
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .click();
    await sheet().waitFor();
    await business();
    const asked = opened.apiRequests.length;
    await confirm();
    await sheet().getByText(ONLINE_SALE_NOTE).waitFor();
    assert.ok(
      opened.apiRequests
        .slice(asked)
        .some(({ method, path }) => method === 'POST' && path === '/sellers/me/pos/sale'),
      'the sale went to the backend',
    );
    const number = await shownSaleNumber();
    const onServer = await until('the business sale on the server', async () => {
      const list = await requestJson(`${backend.apiBase}/orders?limit=50`, { token });
      const orders = Array.isArray(list.body) ? list.body : (list.body?.orders ?? []);
      return orders.find((order) => order.order_number === number);
    });
    assert.equal(onServer.tax_id, pin, 'the order carries the buyer PIN');
    await sim.nextJob();
  });
});
