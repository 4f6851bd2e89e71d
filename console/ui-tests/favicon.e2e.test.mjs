// The console's icon in the browser tab and the shell: linked from the page, served from
// the console's own origin (the shell's strict img-src 'self' allows nothing else), and an
// image Chromium decodes.
/* global document, Image -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { consoleUrl, launchChromium, openConsole } from './browser.mjs';

describe("the console's icon, in Chromium", () => {
  let browser;

  before(async () => {
    browser = await launchChromium();
  });

  after(async () => {
    await browser.close();
  });

  it('is linked, served from the console itself and decodes at its drawn size', async () => {
    const { context, page, errors } = await openConsole(browser, {
      path: '/login',
      answer: () => ({ status: 401, body: {} }),
    });
    try {
      await page.getByRole('heading', { name: 'Welcome back' }).waitFor();
      const hrefs = await page.evaluate(() =>
        [...document.querySelectorAll('link[rel="icon"]')].map((link) => link.href),
      );
      assert.equal(hrefs.length, 1, 'one icon is linked');
      const [href] = hrefs;
      assert.equal(new URL(href).origin, new URL(consoleUrl()).origin);

      // The preview server answers unknown paths with the page itself, so a 200 alone
      // would not tell a missing file; the type and the decoded image do.
      const response = await page.request.get(href);
      assert.equal(response.status(), 200);
      assert.match(response.headers()['content-type'] ?? '', /^image\/svg\+xml/);
      const size = await page.evaluate(async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      }, href);
      assert.deepEqual(size, [32, 32]);
      assert.deepEqual(errors, [], 'the page threw');
    } finally {
      await context.close();
    }
  });
});
