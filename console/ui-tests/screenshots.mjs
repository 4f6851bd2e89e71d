// Saves screenshots of the gallery at the desktop and phone sizes for visual review:
// `node ui-tests/screenshots.mjs [output folder]` (default: a kovrin-ui-screenshots
// folder in the system's temporary directory). Besides the first screen, each section is
// shot on its own, and a few overlays are shot open.
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import process from 'node:process';
import { launchChromium } from './browser.mjs';
import { serveGallery } from './gallery-server.mjs';

const outDir = resolve(process.argv[2] ?? join(tmpdir(), 'kovrin-ui-screenshots'));
const SIZES = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'phone', width: 390, height: 844 },
];
const SECTIONS = [
  'foundations',
  'buttons',
  'fields',
  'choices',
  'display',
  'data',
  'overlays',
  'feedback',
  'code',
];

/** Overlays to open, each shot on the whole viewport and closed again with Escape. */
const OPEN_STATES = [
  {
    name: 'dialog',
    open: (page) => page.getByRole('button', { name: 'Add customer' }).click(),
  },
  {
    name: 'confirm',
    open: (page) => page.getByRole('button', { name: 'Delete product' }).click(),
  },
  {
    name: 'drawer-left',
    open: (page) => page.getByRole('button', { name: 'Left drawer' }).click(),
  },
  {
    name: 'drawer-bottom',
    open: (page) => page.getByRole('button', { name: 'Bottom drawer' }).click(),
  },
  {
    name: 'menu',
    open: (page) => page.getByRole('button', { name: 'Mama Mboga Stores' }).click(),
  },
  {
    name: 'select',
    open: (page) => page.getByRole('combobox', { name: 'Payment method' }).click(),
  },
  {
    name: 'toasts',
    open: async (page) => {
      for (const name of ['Success', 'Danger', 'With an action']) {
        await page.getByRole('button', { name, exact: true }).click();
      }
    },
  },
];

await mkdir(outDir, { recursive: true });
const gallery = await serveGallery();
const browser = await launchChromium();
try {
  for (const size of SIZES) {
    const context = await browser.newContext({
      viewport: { width: size.width, height: size.height },
      reducedMotion: 'reduce',
    });
    const page = await context.newPage();
    await page.goto(gallery.url);
    await page.locator('#root main').waitFor();
    await page.screenshot({ path: join(outDir, `${size.name}.png`) });
    await page.screenshot({ path: join(outDir, `${size.name}-full.png`), fullPage: true });

    for (const state of OPEN_STATES) {
      await state.open(page);
      await page.waitForTimeout(400);
      await page.screenshot({ path: join(outDir, `${size.name}-open-${state.name}.png`) });
      await page.keyboard.press('Escape');
      await page.waitForTimeout(200);
    }

    // A fresh page (no toasts left over); sticky bars would cover the top of each section's shot.
    await page.reload();
    await page.locator('#root main').waitFor();
    await page.addStyleTag({ content: '.gallery__top, .gallery__nav { position: static; }' });
    for (const section of SECTIONS) {
      await page.locator(`#${section}`).screenshot({
        path: join(outDir, `${size.name}-${section}.png`),
      });
    }
    await context.close();
  }
} finally {
  await browser.close();
  await gallery.close();
}
process.stdout.write(`Screenshots in ${outDir}\n`);
