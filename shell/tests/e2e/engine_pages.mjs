// One way of driving a console page in either engine: the real shell over its page's
// DevTools connection, or Debian's Chromium through Playwright. A test written against
// this runs the same steps, with the same mouse presses, in both.
import { mkdir, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { eventually } from './shell_harness.mjs';

// Playwright is the console's test dependency; it is loaded from there.
const consoleRequire = createRequire(
  join(dirname(fileURLToPath(import.meta.url)), '../../../console/package.json'),
);

/**
 * Debian's Chromium, headless, with the switches of the console's browser tests but with
 * its scrollbars: Playwright hides them in headless mode, while the shell's window (and
 * any desktop browser) draws classic ones that take their width from the content.
 */
export function launchChromiumWithScrollbars() {
  const { chromium } = consoleRequire('playwright-core');
  return chromium.launch({
    executablePath: process.env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium',
    ignoreDefaultArgs: ['--hide-scrollbars'],
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
    ],
  });
}

/** Where the element `expression` finds is, at its centre, scrolled into view. */
const centreOf = (expression) =>
  `(() => { const el = ${expression}; el.scrollIntoView({ block: 'center' }); const r = el.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; })()`;

/** What a test does with a page, in terms both engines implement. */
function enginePage({ engine, evaluate, size, mouse, capture, load }) {
  const page = {
    engine,
    evaluate,
    /** Resolves once `expression` is truthy in the page; the error names `what`. */
    async until(expression, what, timeoutMs = 30000) {
      await eventually(
        () => evaluate(`Boolean(${expression})`).catch(() => false),
        timeoutMs,
        `${what} in ${engine}`,
      ).catch(async (error) => {
        const seen = await evaluate(
          // An open dialog is what the cashier sees; the page behind it comes first in the text.
          `location.href + '\\n' + (document.querySelector('[role="dialog"]') ?? document.body).innerText.slice(0, 1500)`,
        ).catch(String);
        throw new Error(`${error.message}; the page shows ${seen}`);
      });
    },
    /** Presses the element `expression` finds with the mouse, as a cashier's tap. */
    async press(expression, what) {
      await page.until(expression, `"${what}" on the screen`);
      const { x, y } = await evaluate(centreOf(expression));
      await mouse(x, y);
    },
    /** Gives the page a viewport of `width` × `height` CSS pixels. */
    async resize(width, height) {
      await size(width, height);
      await page.until(
        `innerWidth === ${width} && innerHeight === ${height}`,
        `a ${width}×${height} viewport`,
      );
    },
    /** Opens `path` of the console afresh. */
    async open(path) {
      await load(path);
      // The old document is marked before it is left, so it never passes for the new one.
      await page.until(
        `!window.leftByTest && location.pathname === ${JSON.stringify(path)} && document.readyState === 'complete'`,
        path,
      );
    },
    /** Saves the viewport as a PNG at `file`, with no pointer resting on anything. */
    async screenshot(file) {
      await mkdir(dirname(file), { recursive: true });
      await writeFile(file, await capture());
    },
  };
  return page;
}

/**
 * The shell's console page. Its window is the real viewport at its own size; other sizes
 * are emulated, as its window cannot be made narrower than it allows.
 */
export async function shellEnginePage(session, { window }) {
  // Both engines ask for reduced motion, so no transition is half-way when measured.
  await session.send('Emulation.setEmulatedMedia', {
    features: [{ name: 'prefers-reduced-motion', value: 'reduce' }],
  });
  const click = async (x, y) => {
    const button = { x, y, button: 'left', clickCount: 1 };
    await session.send('Input.dispatchMouseEvent', {
      type: 'mouseMoved',
      x,
      y,
    });
    await session.send('Input.dispatchMouseEvent', {
      type: 'mousePressed',
      ...button,
    });
    await session.send('Input.dispatchMouseEvent', {
      type: 'mouseReleased',
      ...button,
    });
  };
  return enginePage({
    engine: 'shell',
    evaluate: (expression) => session.evaluate(expression),
    size: async (width, height) => {
      if (width === window.width && height === window.height) {
        await session.send('Emulation.clearDeviceMetricsOverride');
      } else {
        await session.send('Emulation.setDeviceMetricsOverride', {
          width,
          height,
          deviceScaleFactor: 1,
          mobile: false,
        });
      }
    },
    mouse: click,
    capture: async () => {
      await session.send('Input.dispatchMouseEvent', {
        type: 'mouseMoved',
        x: 0,
        y: 0,
      });
      const { data } = await session.send('Page.captureScreenshot', {
        format: 'png',
      });
      return Buffer.from(data, 'base64');
    },
    load: (path) =>
      session.evaluate(
        `window.leftByTest = true, setTimeout(() => location.assign(${JSON.stringify(`kovrin://app${path}`)}), 0), true`,
      ),
  });
}

/** A Playwright page on the console served at `origin`. */
export function chromiumEnginePage(page, { origin }) {
  return enginePage({
    engine: 'chromium',
    evaluate: (expression) => page.evaluate(expression),
    size: (width, height) => page.setViewportSize({ width, height }),
    mouse: (x, y) => page.mouse.click(x, y),
    capture: async () => {
      await page.mouse.move(0, 0);
      return page.screenshot();
    },
    load: (path) => page.goto(new URL(path, origin).href),
  });
}
