/**
 * The hidden-frame print in Debian's Chromium: the frame's life cycle from writing the
 * document to removing the frame. Timers in the page are recorded instead of run, so the
 * test moves time on by hand; no request leaves the browser.
 */
import { env } from 'node:process';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { receiptPrintDocument } from '../receiptDialog';
import { renderOrder } from './render';
import { ORDER, SELLER } from './testDocuments';
import { wrapDocument } from './wrapDocument';

interface PageTimer {
  delay: number;
  cancelled: boolean;
}

interface FrameState {
  frames: number;
  attributes: Record<string, string>;
  /** Where the frame sits and how big it is on the page. */
  box: string;
  printed: string[];
  timers: PageTimer[];
  warnings: string[];
}

declare global {
  interface Window {
    kovrinPrint: { printHTML(html: string): Promise<void> };
    printTest: {
      printed: string[];
      warnings: string[];
      timers: (PageTimer & { run: () => void })[];
      outcome: string;
    };
  }
}

let browser: Browser;
let bundle: string;

async function bundlePrintModule(): Promise<string> {
  const entry = fileURLToPath(new URL('./printHtml.ts', import.meta.url));
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      lib: { entry, formats: ['iife'], name: 'kovrinPrint', fileName: 'print' },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunk = outputs.flatMap((output) => ('output' in output ? output.output : []))[0];
  if (chunk === undefined || !('code' in chunk)) throw new Error('the print module did not bundle');
  return chunk.code;
}

/** A page with the print module, recorded timers, and every request outside it left hanging. */
async function printPage(): Promise<Page> {
  const page = await browser.newPage();
  // Anything the documents ask the network for waits forever, like a dead connection.
  await page.route('**/*', () => undefined);
  await page.setContent('<!DOCTYPE html><html><body><main>Console</main></body></html>');
  await page.evaluate(() => {
    window.printTest = { printed: [], warnings: [], timers: [], outcome: 'pending' };
    const test = window.printTest;
    const originalWarn = console.warn.bind(console);
    console.warn = (...args: unknown[]) => {
      test.warnings.push(args.map(String).join(' '));
      originalWarn(...args);
    };
    window.setTimeout = ((callback: () => void, delay: number) => {
      const timer = {
        delay,
        cancelled: false,
        run() {
          if (!timer.cancelled) callback();
        },
      };
      return test.timers.push(timer);
    }) as unknown as typeof window.setTimeout;
    window.clearTimeout = ((id: number) => {
      const timer = test.timers[id - 1];
      if (timer !== undefined) timer.cancelled = true;
    }) as typeof window.clearTimeout;
  });
  await page.addScriptTag({ content: bundle });
  return page;
}

/** Starts a print of the document and waits until it has opened the dialog or failed. */
async function print(page: Page, html: string): Promise<void> {
  await page.evaluate((document) => {
    window.kovrinPrint.printHTML(document).then(
      () => (window.printTest.outcome = 'opened'),
      (error: unknown) => (window.printTest.outcome = `failed: ${String(error)}`),
    );
  }, html);
  await page.waitForFunction(() => window.printTest.outcome !== 'pending');
}

function state(page: Page): Promise<FrameState> {
  return page.evaluate(() => {
    const frame = document.querySelector('iframe');
    return {
      frames: document.querySelectorAll('iframe').length,
      attributes: Object.fromEntries(
        (frame === null ? [] : [...frame.attributes]).map((attribute) => [
          attribute.name,
          attribute.value,
        ]),
      ),
      box:
        frame === null
          ? ''
          : (() => {
              const style = getComputedStyle(frame);
              return [
                style.position,
                style.right,
                style.bottom,
                style.width,
                style.height,
                style.visibility,
              ].join(' ');
            })(),
      printed: window.printTest.printed,
      timers: window.printTest.timers.map(({ delay, cancelled }) => ({ delay, cancelled })),
      warnings: window.printTest.warnings,
    };
  });
}

const runTimer = (page: Page, delay: number) =>
  page.evaluate((wanted) => {
    window.printTest.timers
      .filter((timer) => timer.delay === wanted)
      .forEach((timer) => {
        timer.run();
      });
  }, delay);

/** A sheet whose script reports, when the dialog opens, how far the document had loaded. */
const REPORTER =
  '<script>addEventListener("beforeprint", () => parent.printTest.printed.push(document.title + ": " + document.readyState));</script>';

beforeAll(async () => {
  bundle = await bundlePrintModule();
  browser = await chromium.launch({
    executablePath: env.KOVRIN_CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking'],
  });
}, 60_000);

afterAll(async () => {
  await browser.close();
});

describe('printHTML in Chromium', { timeout: 30_000 }, () => {
  it('prints a loaded document from a marked zero-size frame, without waiting for web fonts', async () => {
    const page = await printPage();
    // The default family is a web font; its request never answers here.
    await print(
      page,
      wrapDocument([renderOrder('invoice', ORDER, SELLER), REPORTER], 'Invoice 1001'),
    );

    const printing = await state(page);
    expect(printing.printed).toEqual(['Invoice 1001: complete']);
    expect(printing.frames).toBe(1);
    expect(printing.attributes).toMatchObject({
      'data-kovrin-print-frame': '',
      'aria-hidden': 'true',
    });
    expect(printing.box).toBe('fixed 0px 0px 0px 0px hidden');
    expect(printing.timers).toEqual([{ delay: 60_000, cancelled: false }]);
    const html = await page.evaluate(
      () => document.querySelector('iframe')?.contentDocument?.documentElement.outerHTML ?? '',
    );
    expect(html).toContain('Unga 2kg');

    // The dialog closes: the frame goes half a second later, not at the one-minute limit.
    await page.evaluate(() =>
      document.querySelector('iframe')?.contentWindow?.dispatchEvent(new Event('afterprint')),
    );
    expect((await state(page)).timers).toEqual([
      { delay: 60_000, cancelled: true },
      { delay: 500, cancelled: false },
    ]);
    await runTimer(page, 500);
    expect((await state(page)).frames).toBe(0);
    await page.close();
  });

  it('removes the frame a minute after the dialog opened when printing never reports its end', async () => {
    const page = await printPage();
    await print(page, wrapDocument([REPORTER], 'Receipt'));
    expect((await state(page)).frames).toBe(1);
    await runTimer(page, 60_000);
    const after = await state(page);
    expect(after.frames).toBe(0);
    expect(after.printed).toEqual(['Receipt: complete']);
    await page.close();
  });

  it('logs "Print failed" and removes the frame when printing throws', async () => {
    const page = await printPage();
    await print(
      page,
      wrapDocument(
        ['<script>window.print = () => { throw new Error("no printer service"); };</script>'],
        'Broken',
      ),
    );
    const after = await state(page);
    expect(await page.evaluate(() => window.printTest.outcome)).toBe(
      'failed: Error: Print failed: Error: no printer service',
    );
    expect(after.frames).toBe(0);
    expect(after.warnings).toEqual(['[printing] Print failed Error: no printer service']);
    await page.close();
  });
});

describe('previews fitted to their frame', { timeout: 30_000 }, () => {
  it('scale the first sheet and a 24 px margin into the frame, and print at full size', async () => {
    const page = await browser.newPage({ viewport: { width: 500, height: 400 } });
    await page.route('**/*', () => undefined);
    await page.setContent(wrapDocument([renderOrder('invoice', ORDER, SELLER)], 'Preview', true));
    const fitted = await page.evaluate(() => {
      const sheet = document.querySelector<HTMLElement>('.sheet');
      const zoom = Number(document.documentElement.style.zoom);
      document.documentElement.style.zoom = '1';
      const width = sheet?.offsetWidth ?? 0;
      const height = sheet?.offsetHeight ?? 0;
      dispatchEvent(new Event('resize'));
      return { zoom, expected: Math.min(1, 500 / (width + 24), 400 / (height + 24)) };
    });
    expect(fitted.zoom).toBeCloseTo(fitted.expected, 5);
    expect(fitted.zoom).toBeLessThan(1);
    expect(
      await page.evaluate(() => {
        dispatchEvent(new Event('beforeprint'));
        return document.documentElement.style.zoom;
      }),
    ).toBe('1');
    const afterPrinting = await page.evaluate(() => {
      dispatchEvent(new Event('afterprint'));
      return Number(document.documentElement.style.zoom);
    });
    expect(afterPrinting).toBeCloseTo(fitted.expected, 5);
    await page.setViewportSize({ width: 2000, height: 2000 });
    await page.waitForFunction(() => document.documentElement.style.zoom === '1');
    await page.close();
  });
});

describe('receipt paper', { timeout: 30_000 }, () => {
  it.each<{ paper: string; paperWidth: number | null; millimetres: number }>([
    { paper: '58 mm paper', paperWidth: 58, millimetres: 58 },
    { paper: 'no paper width set', paperWidth: null, millimetres: 80 },
  ])(
    'a till with $paper prints its receipt $millimetres mm wide',
    async ({ paperWidth, millimetres }) => {
      const page = await browser.newPage();
      await page.route('**/*', () => undefined);
      const receipt = renderOrder('receipt', ORDER, SELLER);
      await page.setContent(
        wrapDocument([receiptPrintDocument(receipt, paperWidth, false)], 'Receipt'),
      );
      const width = await page.evaluate(
        () => document.querySelector<HTMLElement>('.sheet')?.getBoundingClientRect().width ?? 0,
      );
      // 96 CSS pixels to the inch, 25.4 mm to the inch.
      expect(width).toBeCloseTo((millimetres * 96) / 25.4, 1);
      await page.close();
    },
  );
});
