// The screens a cashier lives in, laid out by the real shell's engine (Qt WebEngine's
// Chromium 102) and by Debian's current Chromium, from the same console build, the same
// demo shop and the same viewport: where the boxes of the parts that matter land must
// agree, so a rule one engine reads differently (as 102 gives every button
// `align-items: flex-start`) is caught here and not at the counter. Both engines'
// pictures of each screen are left in build/screenshots/shell for review.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { newConsoleContext } from '../../../console/ui-tests/browser.mjs';
import {
  DEMO_OWNER,
  DEMO_PASSWORD,
  startLiveBackend,
} from '../../../console/ui-tests/live-backend.mjs';
import { demoProducts, isSellable } from '../../../console/ui-tests/till-support.mjs';
import { serveConsoleFiles } from './console_files.mjs';
import {
  chromiumEnginePage,
  launchChromiumWithScrollbars,
  shellEnginePage,
} from './engine_pages.mjs';
import { layoutDifferences, measureExpression } from './layout_boxes.mjs';
import { launchShell, startDisplay } from './shell_harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '../../..');
const devSignIn = join(repo, 'scripts/dev-sign-in.mjs');
const consoleDist = process.env.KOVRIN_CONSOLE_DIST ?? join(repo, 'console/dist');
const screenshotDir = process.env.KOVRIN_SCREENSHOT_DIR ?? join(repo, 'build/screenshots/shell');
const run = promisify(execFile);

/** The shell's window as it opens: the till's desktop layout at its real size. */
const WINDOW = { width: 1280, height: 800 };
/** A phone-wide till, below the window's smallest width: emulated in the shell. */
const PHONE = { width: 390, height: 844 };

/** Products a tap adds with no choice to make: a price, no variants, something in stock. */
const tappable = (product) =>
  isSellable(product) &&
  typeof product.price === 'number' &&
  product.price > 0 &&
  (product.variants ?? []).every((variant) => variant.is_active === false) &&
  (typeof product.stock !== 'number' || product.stock >= 1);

// Page-side expressions.
const settled = `document.fonts.status === 'loaded' && !document.querySelector('.k-skeleton') && [...document.images].every((image) => image.complete)`;
const visibleText = (selector, predicate) =>
  `[...document.querySelectorAll(${JSON.stringify(selector)})].find((el) => el.offsetParent !== null && (${predicate})(el.innerText.replace(/\\s+/g, ' ').trim()))`;
const button = (predicate) => visibleText('button, [role="radio"]', predicate);
const cardTitled = (title) =>
  `[...document.querySelectorAll('.pos-card')].find((card) => card.querySelector('.pos-card__title')?.innerText.trim() === ${JSON.stringify(title)})`;
const cartLineCount = `document.querySelectorAll('[aria-label="Cart lines"] > li').length`;

const CARD_PARTS = [
  { name: 'product card', selector: '.pos-card' },
  {
    name: 'card picture',
    selector: '.pos-card__media',
    relativeTo: '.pos-card',
  },
  {
    name: 'stock badge',
    selector: '.pos-card__stock',
    relativeTo: '.pos-card',
    text: true,
  },
  {
    name: 'card title',
    selector: '.pos-card__title',
    relativeTo: '.pos-card',
    text: true,
  },
  {
    name: 'card price',
    selector: '.pos-card__price',
    relativeTo: '.pos-card',
    text: true,
  },
];
const TILL_PARTS = [
  { name: 'till navigation', selector: '.pos-nav' },
  { name: 'navigation item', selector: '.pos-nav__item' },
  { name: 'search field', selector: '.pos-toolbar__search' },
  { name: 'collection chip', selector: '.pos-chips > *', text: true },
  ...CARD_PARTS,
];

/**
 * What is wrong with a collapsed card whatever the other engine does: its picture
 * narrower than the card's content, its stock badge more than one line tall.
 */
function cardsFill(boxes) {
  const cards = boxes['product card'];
  const problems = cards.length > 0 ? [] : ['no product cards'];
  cards.forEach((card, index) => {
    const picture = boxes['card picture'][index];
    if (picture === undefined || picture.w < card.inner - 1) {
      problems.push(
        `the picture of "${card.text}" is ${picture?.w} px wide in a card of ${card.inner} px`,
      );
    }
  });
  for (const badge of boxes['stock badge']) {
    if (badge.lines >= 1.5) {
      problems.push(`the stock badge "${badge.text}" is ${badge.lines} lines tall`);
    }
  }
  return problems;
}

describe("the cashier's screens in the shell's engine and in Chromium", () => {
  let workDir;
  let display;
  let files;
  let backend;
  let shell;
  let browser;
  let context;
  let engines;
  let toAdd;

  /** Runs `step` on both engines side by side. */
  const both = (step) => Promise.all(engines.map(step));

  /** The three products the cart screen taps in, found among the cards the grid shows. */
  async function productsShown(products) {
    const titles = await engines[0].evaluate(
      `[...document.querySelectorAll('.pos-card__title')].map((title) => title.innerText.trim())`,
    );
    const chosen = titles
      .map((title) => products.find((p) => p.title === title && tappable(p)))
      .filter(Boolean);
    assert.ok(
      chosen.length >= 3,
      `the grid shows three products a tap adds: ${JSON.stringify(titles)}`,
    );
    return chosen.slice(0, 3);
  }

  // Each screen: its viewport, how a cashier gets there from the screen before, what is
  // measured, and what is wrong with it in one engine whatever the other does.
  const SCREENS = [
    {
      name: 'till-1280',
      size: WINDOW,
      reach: async (page) =>
        page.until(
          `document.querySelector('.pos-nav--rail') && document.querySelector('.pos-card')`,
          'the wide till',
        ),
      parts: TILL_PARTS,
      check: cardsFill,
    },
    {
      name: 'till-390',
      size: PHONE,
      reach: async (page) =>
        page.until(
          `document.querySelector('.pos-nav--bar') && document.querySelector('.pos-card')`,
          'the narrow till',
        ),
      parts: TILL_PARTS,
      check: cardsFill,
    },
    {
      name: 'cart',
      size: WINDOW,
      reach: async (page) => {
        await page.until(`document.querySelector('.pos-nav--rail')`, 'the wide till');
        for (const [index, product] of toAdd.entries()) {
          await page.press(cardTitled(product.title), product.title);
          const add = button(`(text) => text.startsWith('Add')`);
          await page.press(
            `document.querySelector('[role="dialog"]') && ${add}`,
            `Add for ${product.title}`,
          );
          await page.until(
            `!document.querySelector('[role="dialog"]') && ${cartLineCount} === ${index + 1}`,
            `${index + 1} cart lines`,
          );
        }
      },
      parts: [
        { name: 'cart', selector: '.pos-cart' },
        { name: 'cart header', selector: '.pos-cart__header' },
        { name: 'cart line', selector: '.pos-line' },
        {
          name: 'line picture',
          selector: '.pos-line__image',
          relativeTo: '.pos-line',
        },
        {
          name: 'line body',
          selector: '.pos-line__body',
          relativeTo: '.pos-line',
          text: true,
        },
        {
          name: 'line title',
          selector: '.pos-line__title',
          relativeTo: '.pos-line',
          text: true,
        },
        {
          name: 'line total',
          selector: '.pos-line__total',
          relativeTo: '.pos-line',
          text: true,
        },
        { name: 'totals row', selector: '.pos-totals__row' },
        { name: 'cart footer button', selector: '.pos-cart__footer button' },
        ...CARD_PARTS,
      ],
      check: (boxes) => {
        const problems = [...cardsFill(boxes)];
        if (boxes['cart line'].length !== 3) {
          problems.push(`${boxes['cart line'].length} cart lines, not 3`);
        }
        boxes['cart line'].forEach((line, index) => {
          // The total sits at the line's end, whatever the title's length.
          const total = boxes['line total'][index];
          const end = line.w - (line.w - line.inner) / 2;
          if (total === undefined || total.x + total.w < end - 2) {
            problems.push(
              `the total of "${line.text}" ends at ${total && total.x + total.w} of ${end} px`,
            );
          }
        });
        const charge = boxes['cart footer button'].find((box) => box.text.startsWith('CHARGE'));
        const cart = boxes.cart[0];
        if (charge === undefined || charge.w < cart.w * 0.8) {
          problems.push(`CHARGE is ${charge?.w} px wide in a ${cart.w} px cart`);
        }
        return problems;
      },
    },
    {
      name: 'payment',
      size: WINDOW,
      reach: async (page) => {
        await page.press(button(`(text) => text.startsWith('CHARGE')`), 'CHARGE');
        await page.press(button(`(text) => /^Cash\\b/.test(text)`), 'Cash');
        await page.until(`document.querySelector('.pos-cash__keypad')`, 'the cash keypad');
      },
      parts: [
        { name: 'payment sheet', selector: '.pos-pay' },
        { name: 'sheet header', selector: '.pos-pay .k-dialog__header' },
        { name: 'payment method', selector: '.pos-pay__tiles [role="radio"]' },
        { name: 'sale option', selector: '.pos-pay__box' },
        { name: 'cash received', selector: '.pos-cash__amount', text: true },
        { name: 'quick amount', selector: '.pos-cash__quick-key', text: true },
        { name: 'keypad key', selector: '.pos-cash__key' },
        { name: 'sheet button', selector: '.pos-pay .k-dialog__footer button' },
      ],
      check: (boxes) => [
        ...(boxes['payment method'].length === 3 ? [] : ['not three payment methods']),
        ...(boxes['keypad key'].length >= 10 ? [] : ['no keypad']),
      ],
    },
    {
      name: 'completed',
      size: WINDOW,
      reach: async (page) => {
        await page.press(button(`(text) => text === 'Exact'`), 'Exact');
        const confirm = button(`(text) => text.startsWith('Confirm cash')`);
        await page.until(`${confirm} && !${confirm}.disabled`, 'Confirm cash enabled');
        await page.press(confirm, 'Confirm cash');
        await page.until(
          `document.querySelector('[aria-label="Sale complete"]')`,
          'the completed sale',
          60000,
        );
      },
      parts: [
        { name: 'payment sheet', selector: '.pos-pay' },
        { name: 'sale complete', selector: '.pos-done' },
        { name: 'tick', selector: '.pos-done__icon' },
        { name: 'sale total', selector: '.pos-done__total', text: true },
        { name: 'change', selector: '.pos-done__change', text: true },
        {
          name: 'receipt button',
          selector: '.pos-done__actions button',
          text: true,
        },
        { name: 'new sale', selector: '.pos-done > button' },
      ],
      check: (boxes) => (boxes['new sale'].length === 1 ? [] : ['no "New sale"']),
    },
    {
      name: 'dashboard',
      size: WINDOW,
      reach: async (page) => {
        await page.press(button(`(text) => text === 'New sale'`), 'New sale');
        await page.until(`${cartLineCount} === 0`, 'an empty cart');
        await page.open('/');
        await page.until(
          `document.querySelector('.dash-header__title') && document.querySelector('.recent-order')`,
          'the dashboard',
        );
      },
      parts: [
        { name: 'side bar', selector: '.wide-frame__side' },
        { name: 'top bar', selector: '.wide-frame__top' },
        { name: 'side bar entry', selector: '.sidebar__list > li', text: true },
        { name: 'header', selector: '.dash-header' },
        { name: 'counter', selector: '.dash-counter' },
        {
          name: 'counter value',
          selector: '.dash-counter__value',
          relativeTo: '.dash-counter',
          text: true,
        },
        { name: 'sales card', selector: '.sales-card' },
        { name: 'attention item', selector: '.attention-item', text: true },
        { name: 'recent order', selector: '.recent-order' },
        {
          name: 'order total',
          selector: '.recent-order__total',
          relativeTo: '.recent-order',
          text: true,
        },
        { name: 'quick action', selector: '.quick-action' },
      ],
      check: (boxes) => (boxes.counter.length > 0 ? [] : ['no counters']),
    },
    {
      name: 'printer-settings',
      size: WINDOW,
      reach: async (page) => {
        await page.open('/settings/printer');
        const toggle = `document.querySelector('.manual-setup__toggle')`;
        await page.until(toggle, 'the printer settings');
        await page.press(
          `${toggle}?.getAttribute('aria-expanded') === 'false' && ${toggle}`,
          'Manual setup',
        );
        await page.until(`document.querySelector('.manual-setup input')`, 'the manual setup form');
        // Pressing scrolled the toggle into view; the first card's height differs by design.
        await page.evaluate(`document.querySelector('.app-frame__content').scrollTop = 0`);
      },
      // The first card is the shell's printer search in one engine and the browser's
      // connected printers in the other, by design: the cards are compared by their
      // column, the shared cards' contents inside their own card.
      parts: [
        { name: 'page header', selector: '.printer-settings > :first-child' },
        {
          name: 'settings card',
          selector: '.printer-settings__cards > *',
          keys: ['x', 'w'],
        },
        {
          name: 'paper width',
          selector: '.silent-printing [role="radio"]',
          relativeTo: '.k-card',
        },
        {
          name: 'first switch',
          selector: '.silent-printing > :first-child',
          relativeTo: '.k-card',
        },
        {
          name: 'manual setup toggle',
          selector: '.manual-setup__toggle',
          relativeTo: '.k-card',
        },
        {
          name: 'connection type',
          selector: '.manual-setup [role="radio"]',
          relativeTo: '.k-card',
        },
        {
          name: 'manual field',
          selector: '.manual-setup input',
          relativeTo: '.k-card',
        },
        { name: 'test page', selector: '.test-page', relativeTo: '.k-card' },
      ],
      check: (boxes) =>
        boxes['manual field'].length >= 2 ? [] : ["no fields for the printer's address and port"],
    },
  ];

  before(async () => {
    workDir = mkdtempSync(join(tmpdir(), 'kovrin-cashier-screens-'));
    display = await startDisplay();
    files = await serveConsoleFiles(consoleDist);
    // The shell's own origin is allowed by the backend already; the browser's is added.
    backend = await startLiveBackend({
      demo: true,
      consoleOrigin: files.origin,
    });
    const sessionFile = join(workDir, 'session.json');
    await run(
      process.execPath,
      [devSignIn, '--origin', backend.origin, '--email', DEMO_OWNER, '--out', sessionFile],
      {
        env: { ...process.env, KOVRIN_DEMO_PASSWORD: DEMO_PASSWORD },
      },
    );
    const session = JSON.parse(readFileSync(sessionFile, 'utf8'));
    const products = await demoProducts(backend, session.token);

    const [launched, chromium] = await Promise.all([
      launchShell({
        display: display.display,
        backendUrl: backend.apiBase,
        args: ['--dev-session', sessionFile],
      }),
      launchChromiumWithScrollbars(),
    ]);
    shell = launched;
    browser = chromium;
    context = await newConsoleContext(browser, {
      apiBase: backend.apiBase,
      ...WINDOW,
      session,
    });
    const page = await context.newPage();
    // The demo owner has no payout number yet: its prompt would cover the screens.
    const later = `localStorage.setItem('payout_prompt_later', ${JSON.stringify(JSON.stringify([session.seller._id]))})`;
    await context.addInitScript(later);
    await shell.session.evaluate(later);
    engines = [
      await shellEnginePage(shell.session, { window: WINDOW }),
      chromiumEnginePage(page, { origin: files.origin }),
    ];
    assert.deepEqual(
      await engines[0].evaluate(`({ width: innerWidth, height: innerHeight })`),
      WINDOW,
      "the shell's window opens at the till's desktop size",
    );
    await both((engine) => engine.open('/pos'));
    await both((engine) =>
      engine.until(`document.querySelector('.pos-card')`, "the demo shop's products", 60000),
    );
    // The same build in both, or the comparison means nothing.
    const assets = `[...document.querySelectorAll('script[src], link[rel="stylesheet"]')].map((el) => new URL(el.src || el.href).pathname).sort()`;
    const [embedded, served] = await both((engine) => engine.evaluate(assets));
    assert.deepEqual(served, embedded, `${consoleDist} is not the console build the shell embeds`);
    toAdd = await productsShown(products);
  });

  after(async () => {
    await context?.close();
    await browser?.close();
    await shell?.stop();
    await backend?.close();
    await files?.close();
    await display?.stop();
    if (workDir) rmSync(workDir, { recursive: true, force: true });
  });

  for (const screen of SCREENS) {
    test(`${screen.name}: the boxes agree at ${screen.size.width}×${screen.size.height}`, async () => {
      await both((engine) => engine.resize(screen.size.width, screen.size.height));
      await both((engine) => screen.reach(engine));
      await both((engine) => engine.until(settled, 'fonts, pictures and data'));
      await both((engine) =>
        engine.screenshot(join(screenshotDir, `${screen.name}-${engine.engine}.png`)),
      );
      const [inShell, inChromium] = await both((engine) =>
        engine.evaluate(measureExpression(screen.parts)),
      );
      if (process.env.KOVRIN_LAYOUT_DUMP) {
        console.log(
          JSON.stringify({
            screen: screen.name,
            shell: inShell,
            chromium: inChromium,
          }),
        );
      }
      const problems = [
        ...screen.check(inShell).map((problem) => `shell: ${problem}`),
        ...screen.check(inChromium).map((problem) => `chromium: ${problem}`),
        ...layoutDifferences(screen.parts, inShell, inChromium, {
          names: ['shell', 'chromium'],
        }),
      ];
      assert.deepEqual(
        problems,
        [],
        `${screen.name} is laid out wrongly or differently by the engines`,
      );
    });
  }
});
