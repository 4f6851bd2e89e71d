// Product import in Chromium against the real backend's demo shop: a CSV chosen in the
// Products tab's import dialog, its columns mapped, its rows reviewed and imported, and
// the products read back from the backend as the import created them.
/* global Buffer -- Node's, for the file handed to the file chooser */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  PHONE,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  shoot,
  startLiveBackend,
  until,
} from './live-backend.mjs';

/** A file for the chooser, as the seller's spreadsheet program saves it (CRLF). */
function csvFile(name, lines) {
  return { name, mimeType: 'text/csv', buffer: Buffer.from(lines.join('\r\n'), 'utf8') };
}

describe('product import against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let signedIn;
  let opened;
  const page = () => opened.page;

  /** The seller's products whose title contains `text`, as the backend holds them. */
  const productsTitled = async (text) => {
    const answer = await backend.api(
      'GET',
      `/products/me?limit=50&search=${encodeURIComponent(text)}`,
      {
        token: signedIn.token,
      },
    );
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body.products.filter((product) => product.title.includes(text));
  };

  const importDialog = () => page().getByRole('dialog', { name: 'Import products' });

  /** The Products tab with its import dialog open. */
  const openDialog = async () => {
    opened = await openSignedIn(browser, backend, signedIn, { path: '/products' });
    await dismissPayoutPrompt(page(), signedIn.seller);
    await page().getByRole('button', { name: 'Import', exact: true }).click();
    await importDialog().getByText('Maximum 1,000 products per import.').waitFor();
  };

  /** From the Products tab: the import dialog, the file, then on to the import screen. */
  const chooseFile = async (file, { dialogOpen = false } = {}) => {
    if (!dialogOpen) await openDialog();
    const dialog = importDialog();
    await dialog.getByLabel('Upload CSV file').setInputFiles(file);
    await dialog.getByText(file.name).waitFor();
    const bytes = file.buffer.length;
    await dialog
      .getByText(bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KB`)
      .waitFor();
    await dialog.getByRole('button', { name: 'Continue' }).click();
    await page().getByRole('heading', { name: 'Map your columns' }).waitFor();
    assert.equal(new URL(page().url()).pathname, '/product/import');
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    signedIn = await backend.signIn(DEMO_OWNER);
  });

  afterEach(async () => {
    const closing = opened;
    opened = undefined;
    await closePages([closing]);
  });

  after(() => closeAll(browser, backend));

  it('imports a product with a continuation row as its variant', async () => {
    await chooseFile(
      csvFile('kikoi.csv', [
        'Title,Handle,Description,Cost,Price,Option1 Name,Option1 Value,SKU,Stock,SEO Title',
        'Import Kikoi,import-kikoi,"Hand-woven, striped.\r\n\r\nWash cold.",600,1200,Size,,KK-1,,Kikoi | Mama Mboga',
        ',import-kikoi,,,,,Large,KK-L,7,',
      ]),
    );
    await page().getByText('We found 10 columns in kikoi.csv.').waitFor();
    // "Cost" feeds the cost price, never the selling price.
    await page()
      .getByRole('combobox', { name: 'Column for Cost Price' })
      .getByText('Cost')
      .waitFor();
    await page()
      .getByRole('combobox', { name: 'Column for Price', exact: true })
      .getByText('Price')
      .waitFor();
    await shoot(page(), 'product-import-mapping');
    await page().getByRole('button', { name: 'Next' }).click();

    await page().getByText('Everything looks good.').waitFor();
    await page().getByText('1 product and 1 variant found across 2 rows.').waitFor();
    await page().getByRole('button', { name: 'Start import' }).click();

    await page().getByRole('heading', { name: 'Confirm import' }).waitFor();
    await page().getByRole('button', { name: 'Import products' }).click();
    await page().getByRole('heading', { name: 'Import complete' }).waitFor();
    await page().getByText('1 product were imported to your store.').waitFor();
    await shoot(page(), 'product-import-done');

    const [product, ...others] = await productsTitled('Import Kikoi');
    assert.deepEqual(others, []);
    assert.equal(product.description, 'Hand-woven, striped.\n\nWash cold.');
    assert.equal(product.price, 1200);
    assert.equal(product.cost_price, 600);
    assert.equal(product.handle, 'import-kikoi');
    assert.deepEqual(product.seo, { meta_title: 'Kikoi | Mama Mboga', meta_description: '' });
    assert.equal(product.variants.length, 1);
    assert.deepEqual(
      {
        name: product.variants[0].name,
        options: product.variants[0].options,
        sku: product.variants[0].sku,
        stock: product.variants[0].stock,
        price: product.variants[0].price,
      },
      { name: 'Large', options: { Size: 'Large' }, sku: 'KK-L', stock: 7, price: 1200 },
    );
    assert.equal(product.stock, 7);

    await page().getByRole('button', { name: 'View products' }).click();
    await until('the Products tab', async () => new URL(page().url()).pathname === '/products');
  });

  it('skips the product whose row has an error, as the confirmation says', async () => {
    await chooseFile(
      csvFile('two.csv', ['Title,Price,Stock', 'Import Sufuria,850,4', 'Import Jiko,"1,500",2']),
    );
    await page().getByRole('button', { name: 'Next' }).click();
    await page().getByText('1 cell need attention.').waitFor();
    await page().getByRole('tab', { name: 'Errors (1)' }).click();
    await page().getByText('Price must be a number').waitFor();
    await shoot(page(), 'product-import-review');
    await page().setViewportSize(PHONE);
    await shoot(page(), 'product-import-review');
    await page().setViewportSize(DESKTOP);
    await page().getByRole('button', { name: 'Import anyway' }).click();

    const summary = page().locator('.product-import-summary');
    await summary.getByText('1 — will be skipped').waitFor();
    assert.match(await summary.innerText(), /Products to create\s+1/);
    await shoot(page(), 'product-import-confirm');
    await page().getByRole('button', { name: 'Import products' }).click();
    await page().getByRole('heading', { name: 'Imported with issues' }).waitFor();
    await page()
      .getByText('1 product were imported to your store. 1 could not be imported.')
      .waitFor();
    await page().getByText('Row 2 "Import Jiko": Price must be a number').waitFor();

    const download = page().waitForEvent('download');
    await page().getByRole('button', { name: 'Download rows not imported' }).click();
    assert.equal((await download).suggestedFilename(), 'kovrin-products-not-imported.csv');

    assert.equal((await productsTitled('Import Sufuria')).length, 1);
    assert.deepEqual(await productsTitled('Import Jiko'), []);
  });

  it('keeps the dialog open with the reason for a file over 1,000 products', async () => {
    await openDialog();
    const lines = ['Title,Price'];
    for (let n = 1; n <= 1001; n++) lines.push(`Import limit ${n},100`);
    const dialog = importDialog();
    await dialog.getByLabel('Upload CSV file').setInputFiles(csvFile('big.csv', lines));
    await dialog.getByRole('button', { name: 'Continue' }).click();
    await dialog
      .getByRole('alert')
      .getByText('This file holds 1,001 products. Import at most 1,000 products at a time')
      .waitFor();
    assert.equal(new URL(page().url()).pathname, '/products');
    assert.ok(
      !opened.apiRequests.some(
        (request) => request.method === 'POST' && request.path === '/products',
      ),
    );
  });

  it('imports its own sample file: one T-shirt with three variants', async () => {
    await openDialog();
    const download = page().waitForEvent('download');
    await importDialog()
      .getByRole('button', { name: /Download sample CSV/ })
      .click();
    const sample = await download;
    assert.equal(sample.suggestedFilename(), 'kovrin-products-sample.csv');
    const text = await readFile(await sample.path(), 'utf8');
    await shoot(page(), 'product-import-dialog');
    await chooseFile(
      { name: 'kovrin-products-sample.csv', mimeType: 'text/csv', buffer: Buffer.from(text) },
      { dialogOpen: true },
    );
    await page().getByText('42 of 42 mapped.').waitFor();
    await page().getByRole('button', { name: 'Next' }).click();
    await page().getByText('1 product and 2 variants found across 3 rows.').waitFor();
    await page().getByRole('button', { name: 'Start import' }).click();
    await page().getByRole('button', { name: 'Import products' }).click();
    await page().getByRole('heading', { name: 'Import complete' }).waitFor();

    const [product] = await productsTitled('Cotton T-Shirt');
    assert.equal(product.stock, 45);
    assert.deepEqual(
      product.variants.map((variant) => [variant.name, variant.barcode, variant.cost_price]),
      [
        ['Small / White', '6161234500011', 900],
        ['Medium / White', '6161234500028', 900],
        ['Medium / Black', '6161234500035', 950],
      ],
    );
    assert.deepEqual(product.dimensions, { length: 30, width: 25, height: 2 });
    assert.deepEqual(product.tags, ['clothing', 't-shirt', 'cotton']);
  });
});
