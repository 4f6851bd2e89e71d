// A cash sale at the till in Chromium, against a real kovrin-backend seeded with the demo
// shop, which is VAT-registered (16 %, shelf prices including it): the till queues the
// sale with no tax, as it always does, and the order the backend records, read back both
// through the API and as the row the sync brings back to the till, carries the VAT of
// each line and of the whole sale, inside an unchanged total.
/* global document, KeyboardEvent -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO_OWNER, readSyncKey, requestJson, startLiveBackend, until } from './live-backend.mjs';
import { launchChromium } from './browser.mjs';
import { closeTill, demoProducts, openTill, scannableProduct, tillMoney } from './till-support.mjs';

/** VAT inside an amount in cents at 16 %, rounded half up to the cent. */
const vatInside = (cents) => Math.floor((cents * 16 * 2 + 116) / 232);

describe('VAT on a till sale of the VAT-registered demo shop', () => {
  let browser;
  let backend;
  let opened;
  let product;
  let token;

  const page = () => opened.page;
  const sheet = () => page().getByRole('dialog', { name: 'Charge' });
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const orderRows = async () => (await readSyncKey(page(), 'table.orders'))?.rows ?? [];

  /** A scanner's burst, played inside the page in one go so no gap looks like typing. */
  const scan = (code) =>
    page().evaluate((keys) => {
      for (const key of [...keys, 'Enter']) {
        document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      }
    }, code);

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    product = scannableProduct(
      await demoProducts(backend, token),
      (entry) => entry.price > 0 && (entry.tax_class ?? 'standard') === 'standard',
    );
    assert.ok(product, 'the demo shop has a standard-rated product with an EAN-13');
    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('records the cash sale with its VAT on each line and in total', async () => {
    const before = new Set((await orderRows()).map((row) => row.client_uuid));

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
    await sheet().getByRole('radio', { name: /^Cash/ }).click();
    await sheet().getByRole('button', { name: 'Exact', exact: true }).click();
    const totalCents = Math.round(product.price * 2 * 100);
    await sheet()
      .getByRole('button', { name: `Confirm cash · ${tillMoney(totalCents / 100)}` })
      .click();
    await sheet().getByText('CHANGE', { exact: true }).waitFor();

    // The row the sync brings back: recorded by the backend (its own number, not OFF-).
    const synced = await until('the recorded sale in the orders table', async () =>
      (await orderRows()).find(
        (row) =>
          typeof row.client_uuid === 'string' &&
          !before.has(row.client_uuid) &&
          typeof row.order_number === 'string' &&
          !row.order_number.startsWith('OFF-'),
      ),
    );
    const vatCents = vatInside(totalCents);
    assert.ok(vatCents > 0, `a sale of ${totalCents} cents carries VAT`);

    const stored = await requestJson(`${backend.apiBase}/orders/${synced._id}`, { token });
    assert.equal(stored.status, 200, JSON.stringify(stored.body));
    for (const [where, order] of [
      ['the synced row', synced],
      ['the stored order', stored.body],
    ]) {
      assert.equal(Math.round(order.tax * 100), vatCents, `${where}: ${JSON.stringify(order)}`);
      assert.equal(order.tax_rate, 16, where);
      assert.equal(order.tax_inclusive, true, where);
      assert.equal(order.items.length, 1, where);
      assert.equal(Math.round(order.items[0].tax * 100), vatCents, `${where}: the line's VAT`);
      assert.equal(Math.round(order.total * 100), totalCents, `${where}: the total is unchanged`);
    }

    // Once fiscalised, the tax receipt declares the same VAT.
    const fiscalised = await until('the eTIMS receipt', async () => {
      const answer = await requestJson(`${backend.apiBase}/orders/${synced._id}`, { token });
      return answer.body?.etims_sync_status === 'synced' ? answer.body : undefined;
    });
    assert.deepEqual(
      fiscalised.etims_tax_summary.map((group) => [group.rate, Math.round(group.tax_amount * 100)]),
      [[16, vatCents]],
    );
  });
});
