/* global document -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { focused, launchChromium, openGallery } from './browser.mjs';

describe('DataTable with 10,000 rows in Chromium', () => {
  let browser;
  let session;
  let grid;

  const bodyRows = () => grid.locator('[role="row"][aria-rowindex]:not([aria-rowindex="1"])');
  const renderedIndexes = () =>
    bodyRows().evaluateAll((rows) => rows.map((row) => Number(row.getAttribute('aria-rowindex'))));

  before(async () => {
    browser = await launchChromium();
    session = await openGallery(browser, { section: 'data' });
    grid = session.page.getByRole('grid', { name: 'Orders', exact: true });
    await grid.waitFor();
  });

  after(async () => {
    assert.deepEqual(session.errors, [], 'the page logged errors');
    await browser.close();
  });

  it('announces every row but renders only those near the view', async () => {
    assert.equal(await grid.getAttribute('aria-rowcount'), '10001');
    const indexes = await renderedIndexes();
    // The 420 px table shows about eight rows; with overscan a few dozen at most.
    assert.ok(indexes.length >= 8 && indexes.length <= 30, `${indexes.length} rows rendered`);
    assert.equal(Math.min(...indexes), 2);
    assert.match((await bodyRows().first().textContent()) ?? '', /#11000/);
  });

  it('renders the last rows after scrolling to the end, still only a few, under a sticky header', async () => {
    await grid.evaluate((element) => {
      element.scrollTop = element.scrollHeight;
    });
    await session.page.waitForFunction(
      () =>
        document.querySelector('[role="grid"][aria-label="Orders"] [aria-rowindex="10001"]') !==
        null,
    );
    const indexes = await renderedIndexes();
    assert.ok(indexes.length <= 30, `${indexes.length} rows rendered`);
    assert.equal(Math.max(...indexes), 10001);
    assert.match((await grid.locator('[aria-rowindex="10001"]').textContent()) ?? '', /#1001/);

    const [gridTop, headerTop] = await Promise.all([
      grid.evaluate((element) => element.getBoundingClientRect().top),
      grid
        .locator('[aria-rowindex="1"]')
        .evaluate((element) => element.getBoundingClientRect().top),
    ]);
    assert.ok(Math.abs(gridTop - headerTop) < 1, 'the header stays at the top of the table');
  });

  it('moves row focus with End, Home, Page Down and the arrows, and opens a row with Enter', async () => {
    await grid.evaluate((element) => {
      element.scrollTop = 0;
    });
    await bodyRows().first().click();
    assert.equal((await focused(session.page))?.rowIndex, '2');

    await session.page.keyboard.press('End');
    await session.page.waitForFunction(
      () => document.activeElement?.getAttribute('aria-rowindex') === '10001',
    );
    await session.page.keyboard.press('ArrowUp');
    assert.equal((await focused(session.page))?.rowIndex, '10000');

    await session.page.keyboard.press('Home');
    await session.page.waitForFunction(
      () => document.activeElement?.getAttribute('aria-rowindex') === '2',
    );
    await session.page.keyboard.press('PageDown');
    const afterPage = Number((await focused(session.page))?.rowIndex);
    assert.ok(afterPage > 4 && afterPage < 12, `Page Down went to row ${afterPage}`);

    await session.page.keyboard.press('ArrowDown');
    await session.page.keyboard.press('Enter');
    const opened = await session.page.getByTestId('opened-order').textContent();
    // Row index n (header is 1) holds order 11000 - (n - 2).
    assert.equal(opened, `#${11000 - (afterPage + 1 - 2)}`);
    // Only one row is in the Tab order.
    assert.equal(await grid.locator('[role="row"][tabindex="0"]').count(), 1);
  });

  it('brings the focused row back when Tab returns to a table scrolled away from it', async () => {
    await bodyRows().first().click();
    await grid.evaluate((element) => {
      element.scrollTop = element.scrollHeight / 2;
    });
    await session.page.waitForFunction(
      () =>
        document.querySelector('[role="grid"][aria-label="Orders"] [aria-rowindex="2"]') === null,
    );
    await session.page.getByRole('heading', { name: 'Tables and lists' }).click();
    await grid.focus();
    await session.page.waitForFunction(
      () => document.activeElement?.getAttribute('aria-rowindex') === '2',
    );
  });
});
