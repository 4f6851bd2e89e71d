// One counter sale in the real shell, as a cashier makes it: the demo shop's owner signed
// in through the development session (which also names the network receipt printer and
// switches automatic printing on), a product scanned twice by a keyboard-wedge scanner,
// paid in cash on the payment sheet, and its receipt coming out of the virtual receipt
// printer with no dialog, the cash drawer kicked open.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import {
  DEMO_OWNER,
  DEMO_PASSWORD,
  DEMO_STORE,
  requestJson,
  startLiveBackend,
} from '../../../console/ui-tests/live-backend.mjs';
import {
  demoProducts,
  scannableProduct,
  tillMoney,
} from '../../../console/ui-tests/till-support.mjs';
import { startPrinterSim } from './printer_sim.mjs';
import { eventually, launchShell, startDisplay } from './shell_harness.mjs';

const run = promisify(execFile);
const devSignIn = resolve(
  dirname(fileURLToPath(import.meta.url)),
  '../../../scripts/dev-sign-in.mjs',
);

/** The printed receipt's money text: "KES" and always two decimals. */
function receiptMoney(shillings) {
  const format = new Intl.NumberFormat('en-KE', {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
  });
  return `KES ${format.format(shillings)}`;
}

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Scanned twice, so it needs a price and two in stock (or untracked stock). */
const twiceSellable = (product) =>
  product.price > 0 && (typeof product.stock !== 'number' || product.stock >= 2);

// Page-side expressions: the visible element a cashier would press, found by its text.
const buttonByText = (predicate) =>
  `[...document.querySelectorAll('button, [role="radio"]')].find((el) => el.offsetParent !== null && (${predicate})(el.innerText.replace(/\\s+/g, ' ').trim()))`;
const cartLinesText = `[...document.querySelectorAll('[aria-label="Cart lines"] > li')].map((li) => li.innerText.replace(/\\s+/g, ' ').trim())`;

describe('a counter sale at the till of the real shell', () => {
  let display;
  let backend;
  let printer;
  let shell;
  let workDir;
  let printDir;
  let session;
  let product;
  let sold;

  /** Presses the element `expression` finds with the mouse, at its centre. */
  async function press(expression, what) {
    await shell.session.waitFor(`Boolean(${expression})`, 30000).catch((error) => {
      throw new Error(`no "${what}" on the screen: ${error.message}`);
    });
    const { x, y } = await shell.session.evaluate(
      `(() => { const el = ${expression}; el.scrollIntoView({ block: 'center' }); const r = el.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`,
    );
    const mouse = { x, y, button: 'left', clickCount: 1 };
    await shell.session.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await shell.session.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...mouse });
    await shell.session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...mouse });
  }

  /**
   * A keyboard-wedge scanner's burst: every key of the code, then Enter, sent at once so
   * they arrive as fast as the page takes them.
   */
  async function scan(code) {
    const events = [];
    for (const ch of code) {
      const key = { key: ch, code: `Digit${ch}`, windowsVirtualKeyCode: ch.charCodeAt(0) };
      events.push({ type: 'keyDown', text: ch, ...key }, { type: 'keyUp', ...key });
    }
    const enter = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 };
    events.push({ type: 'keyDown', text: '\r', ...enter }, { type: 'keyUp', ...enter });
    await Promise.all(events.map((event) => shell.session.send('Input.dispatchKeyEvent', event)));
  }

  const pdfs = () => (existsSync(printDir) ? readdirSync(printDir) : []);

  before(async () => {
    workDir = mkdtempSync(join(tmpdir(), 'kovrin-till-sale-'));
    printDir = join(workDir, 'prints');
    display = await startDisplay();
    backend = await startLiveBackend({ demo: true, consoleOrigin: 'kovrin://app' });
    printer = await startPrinterSim();

    // Signed in as the development tools sign a till in, with the simulator as its printer.
    const sessionFile = join(workDir, 'session.json');
    await run(
      process.execPath,
      [
        devSignIn,
        '--origin',
        backend.origin,
        '--email',
        DEMO_OWNER,
        '--out',
        sessionFile,
        '--printer',
        `127.0.0.1:${printer.port}`,
      ],
      { env: { ...process.env, KOVRIN_DEMO_PASSWORD: DEMO_PASSWORD } },
    );
    session = JSON.parse(readFileSync(sessionFile, 'utf8'));

    product = scannableProduct(await demoProducts(backend, session.token), twiceSellable);
    assert.ok(product, 'the demo shop has a product with an EAN-13, no variants and stock');

    shell = await launchShell({
      display: display.display,
      backendUrl: backend.apiBase,
      // A dialog print would land here as a PDF: a silent receipt leaves it empty.
      args: ['--dev-session', sessionFile, '--print-to-pdf', printDir],
    });
    // A till under Xvfb has no window manager to give it focus; the scanner listens only
    // while the page has it, as on a till whose window is in front.
    await shell.session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await shell.session.evaluate(
      `window.leftByTest = true, setTimeout(() => location.assign('kovrin://app/pos'), 0), true`,
    );
    await eventually(
      () =>
        shell.session
          .evaluate(
            `!window.leftByTest && location.pathname === '/pos' && document.querySelectorAll('[aria-label="Products"] [role="listitem"]').length > 0`,
          )
          .catch(() => false),
      60000,
      "the till with the demo shop's products",
    ).catch(async (error) => {
      const seen = await shell.session
        .evaluate(`location.href + '\\n' + document.body.innerText.slice(0, 2000)`)
        .catch((why) => String(why));
      throw new Error(`${error.message}; the page shows ${seen}\nshell log:\n${shell.log()}`);
    });
    // The demo owner has no payout number yet; the prompt for one would cover the till.
    const prompt = await shell.session.evaluate(
      `Boolean(${buttonByText(`(text) => text === 'Later'`)})`,
    );
    if (prompt) {
      await press(buttonByText(`(text) => text === 'Later'`), 'Later');
      await shell.session.waitFor(`!${buttonByText(`(text) => text === 'Later'`)}`);
    }
  });

  after(async () => {
    await shell?.stop();
    await printer?.stop();
    await backend?.close();
    await display?.stop();
    if (workDir) rmSync(workDir, { recursive: true, force: true });
  });

  test('the development session signs the till in with the simulator as its printer', async () => {
    const stored = await shell.session.evaluate(`({
      token: localStorage.getItem('auth_token'),
      seller: JSON.parse(localStorage.getItem('seller_data'))._id,
      printer: JSON.parse(localStorage.getItem('pos_printer_config')),
    })`);
    assert.equal(stored.token, session.token);
    assert.equal(stored.seller, session.seller._id);
    assert.deepEqual(
      {
        enabled: stored.printer.enabled,
        transport: stored.printer.transport,
        host: stored.printer.host,
        port: stored.printer.port,
        autoPrintOnSale: stored.printer.autoPrintOnSale,
        openDrawerOnCash: stored.printer.openDrawerOnCash,
      },
      {
        enabled: true,
        transport: 'lan',
        host: '127.0.0.1',
        port: printer.port,
        autoPrintOnSale: true,
        openDrawerOnCash: true,
      },
    );
  });

  test("each product card's picture fills the card in the shell's engine", async () => {
    // Measured in the page: the picture box against the card's inner width, and the stock
    // badge's height against one line of its text (a badge squeezed narrow wraps).
    const cards = await shell.session.evaluate(`[...document.querySelectorAll('.pos-card')].slice(0, 6).map((card) => {
      const style = getComputedStyle(card);
      const inner = card.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const media = card.querySelector('.pos-card__media').getBoundingClientRect();
      const badge = card.querySelector('.pos-card__stock');
      const badgeLines = badge ? badge.getBoundingClientRect().height / parseFloat(getComputedStyle(badge).lineHeight) : 0;
      return { title: card.innerText.split('\\n')[0], inner, media: media.width, badgeLines };
    })`);
    assert.ok(cards.length > 0, 'the grid shows product cards');
    for (const card of cards) {
      assert.ok(card.media >= card.inner - 1, `the picture of "${card.title}" is ${card.media} px of ${card.inner} px`);
      assert.ok(card.badgeLines < 2, `the stock badge of "${card.title}" wraps: ${JSON.stringify(card)}`);
    }
  });

  test('two wedge scans of a barcode make one cart line of quantity 2', async () => {
    const price = tillMoney(product.price);
    const line = (quantity) =>
      new RegExp(`^${escapeRegExp(product.title)} .*${escapeRegExp(`${price} × ${quantity}`)}`);

    await scan(product.barcode);
    await shell.session.waitFor(`${cartLinesText}.length === 1`);
    const [first] = await shell.session.evaluate(cartLinesText);
    assert.match(first, line(1));

    await scan(product.barcode);
    await shell.session.waitFor(`${cartLinesText}[0]?.includes('× 2')`);
    const lines = await shell.session.evaluate(cartLinesText);
    assert.equal(lines.length, 1, `a second scan adds to the line: ${JSON.stringify(lines)}`);
    assert.match(lines[0], line(2));
  });

  test('cash paid exactly completes the sale and prints its receipt silently', async () => {
    const total = product.price * 2;
    await press(buttonByText(`(text) => text.startsWith('CHARGE')`), 'CHARGE');
    await press(buttonByText(`(text) => /^Cash\\b/.test(text)`), 'Cash');
    await press(buttonByText(`(text) => text === 'Exact'`), 'Exact');
    const confirm = buttonByText(`(text) => text.startsWith('Confirm cash')`);
    await shell.session.waitFor(`${confirm} && !${confirm}.disabled`);
    assert.equal(
      await shell.session.evaluate(`${confirm}.innerText.replace(/\\s+/g, ' ').trim()`),
      `Confirm cash · ${tillMoney(total)}`,
    );
    const confirmedAt = Date.now();
    await press(confirm, 'Confirm cash');

    const done = `document.querySelector('[aria-label="Sale complete"]')`;
    await shell.session.waitFor(`Boolean(${done})`, 60000);
    const page = await shell.session.evaluate(`${done}.innerText.replace(/\\s+/g, ' ')`);
    assert.match(page, new RegExp(`CHANGE ${escapeRegExp(tillMoney(0))}\\b`));
    assert.ok(page.includes(tillMoney(total)), `the sale's total is missing: ${page}`);

    const { text, report } = await printer.nextJob(30000);
    assert.ok(text.includes(DEMO_STORE), `the store name is missing:\n${text}`);
    assert.match(
      text,
      new RegExp(
        `^L..\\|${escapeRegExp(product.title)}\\n^L..\\|  2 x ${escapeRegExp(receiptMoney(product.price))} +${escapeRegExp(receiptMoney(total))}$`,
        'm',
      ),
    );
    assert.match(text, new RegExp(`^...\\|TOTAL +${escapeRegExp(receiptMoney(total))}$`, 'm'));
    assert.match(text, /^L..\|Payment +Cash$/m);
    assert.deepEqual(report.complaints, [], 'the printer did not understand every byte');
    assert.equal(report.cuts.length, 1, 'one cut at the end of the receipt');
    assert.equal(report.drawer_kicked, true, 'a cash sale opens the drawer');

    // Printed once, on the printer, with no print dialog.
    await shell.session.waitFor(`Boolean(${buttonByText(`(text) => text === 'Printed'`)})`);
    assert.equal(printer.jobCount(), 1);
    assert.deepEqual(pdfs(), []);

    // The sale itself reaches the shop's books: two of the product, paid in cash.
    const recorded = async () => {
      const answer = await requestJson(`${backend.apiBase}/orders?limit=50`, {
        token: session.token,
      });
      return (answer.body?.orders ?? []).filter(
        (order) =>
          Date.parse(order.created_at) >= confirmedAt - 1000 &&
          (order.items ?? []).some((item) => item.product_id === product._id),
      );
    };
    await eventually(async () => (await recorded()).length > 0, 30000, 'the sale on the backend');
    const orders = await recorded();
    assert.equal(orders.length, 1, `one order for the sale: ${JSON.stringify(orders)}`);
    const [order] = orders;
    sold = order;
    assert.deepEqual(
      order.items.map(({ product_id, quantity, price }) => ({ product_id, quantity, price })),
      [{ product_id: product._id, quantity: 2, price: product.price }],
    );
    assert.equal(order.total, total);
    assert.equal(order.payment?.method, 'cash');

    // The next customer starts from an empty cart.
    await press(buttonByText(`(text) => text === 'New sale'`), 'New sale');
    await shell.session.waitFor(`!${done} && ${cartLinesText}.length === 0`);
  });

  test("the back office's screens, loaded on demand, open from inside the program", async () => {
    assert.ok(sold, 'the sale above was recorded');
    const showing = (condition, what) =>
      eventually(
        () =>
          shell.session
            .evaluate(`!document.querySelector('.screen-load-failed') && (${condition})`)
            .catch(() => false),
        30000,
        what,
      ).catch(async (error) => {
        const seen = await shell.session
          .evaluate(`location.href + '\\n' + document.body.innerText.slice(0, 2000)`)
          .catch((why) => String(why));
        throw new Error(`${error.message}; the page shows ${seen}\nshell log:\n${shell.log()}`);
      });
    await press(buttonByText(`(text) => text === 'Exit'`), 'Exit');
    await showing(
      `location.pathname === '/' && Boolean(document.querySelector('.dash-header__title'))`,
      'the dashboard',
    );
    // A client-side route change, as the frame's own links make.
    await shell.session.evaluate(
      `history.pushState(null, '', '/orders'), dispatchEvent(new PopStateEvent('popstate')), true`,
    );
    await showing(
      `location.pathname === '/orders' && document.body.innerText.includes(${JSON.stringify(String(sold.order_number))})`,
      `the orders list with the sale's number ${sold.order_number}`,
    );
  });
});
