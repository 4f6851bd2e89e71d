// The till's branch, option grid and Orders tab in Chromium against a real kovrin-backend
// seeded with the demo shop, and a staff member who may not sell kept off the till.
// Screenshots of the option grid and the Orders tab are left for review at 1280 × 800
// and 390 × 844 (see live-backend.mjs for the folder).
/* global document, localStorage, navigator -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_STAFF,
  DESKTOP,
  PHONE,
  closeAll,
  closePages,
  openSignedIn,
  shoot,
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import { firstPull, scanBurst, tillMoney } from './till-support.mjs';

// A shirt on two axes; Red / M and every Green are sold out.
const SHIRT = {
  title: 'Kitenge shirt',
  status: 'active',
  price: 1200,
  sku: 'KIT-SHIRT',
  variants: [
    ['Red', 'S', 1200, 4],
    ['Red', 'M', 1250, 0],
    ['Blue', 'S', 1200, 2],
    ['Blue', 'M', 1300, 5],
    ['Green', 'S', 1200, 0],
  ].map(([colour, size, price, stock], index) => ({
    name: `${colour} / ${size}`,
    options: { size, colour },
    price,
    stock,
    sku: `KIT-SHIRT-${index + 1}`,
    is_active: true,
  })),
};

const localDay = (iso) => {
  const date = new Date(iso);
  return `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
};

describe('the till branch, option grid and Orders tab against the demo shop', () => {
  let backend;
  let browser;
  let owner;
  let locations;
  let sale;
  let plain;
  const pages = [];

  const open = async (session, options) => {
    const opened = await openSignedIn(browser, backend, session, options);
    pages.push(opened);
    return opened;
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
    const listed = await backend.api('GET', '/sellers/me/locations', { token: owner.token });
    assert.equal(listed.status, 200, JSON.stringify(listed.body));
    locations = listed.body.locations.filter((entry) => entry.active !== false);
    const created = await backend.api('POST', '/products', { token: owner.token, body: SHIRT });
    assert.ok(created.status === 200 || created.status === 201, JSON.stringify(created.body));
    // A sale rung up today, so the Orders tab has a today to sum.
    const products = await backend.api('GET', '/products/me?limit=500', { token: owner.token });
    plain = products.body.products.find(
      (entry) =>
        (entry.variants ?? []).length === 0 &&
        entry.status === 'active' &&
        typeof entry.barcode === 'string' &&
        entry.barcode !== '',
    );
    sale = await backend.api('POST', '/sellers/me/pos/sale', {
      token: owner.token,
      body: { items: [{ product_id: plain._id, quantity: 2 }], payment_method: 'cash' },
    });
    assert.equal(sale.status, 201, JSON.stringify(sale.body));
  });

  after(async () => {
    await closePages(pages);
    await closeAll(browser, backend);
  });

  it('offers the demo branches and keeps the chosen one across a reload', async () => {
    assert.equal(locations.length, 2, 'the demo shop has two active locations');
    const { page } = await open(owner, { path: '/pos', ...DESKTOP });
    const dialog = page.getByRole('dialog', { name: 'Till branch' });
    await page.getByRole('button', { name: 'Branch' }).click();
    await dialog
      .getByText(
        'Sales rung up on this device are recorded at the selected branch and stock is deducted there.',
      )
      .waitFor();
    const names = await dialog.getByRole('radio').allTextContents();
    assert.deepEqual(
      names.map((name) => name.trim()),
      locations.map((entry) => entry.name),
    );
    const chosen = locations[1];
    await dialog.getByRole('radio', { name: chosen.name }).click();
    await dialog.waitFor({ state: 'detached' });
    const saved = await page.evaluate(() => localStorage.getItem('pos.till_location'));
    assert.deepEqual(JSON.parse(saved), { id: chosen._id, name: chosen.name });

    await page.reload();
    await firstPull(page);
    await page.getByRole('list', { name: 'Products' }).getByRole('listitem').first().waitFor();
    await page.getByRole('button', { name: 'Branch' }).click();
    assert.equal(
      await dialog.getByRole('radio', { name: chosen.name }).getAttribute('aria-checked'),
      'true',
    );
    // The scanner rests while the branch is being chosen: only the scan after it counts.
    await scanBurst(page, plain.barcode);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await page.evaluate(() => document.activeElement?.blur());
    await scanBurst(page, plain.barcode);
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
    await until('the scanned line', async () => (await lines.count()) === 1);
    assert.match(await lines.first().innerText(), /× 1(?!\d)/);
  });

  it('picks a variant on the option grid and adds its line', async () => {
    const { page } = await open(owner, { path: '/pos', ...DESKTOP });
    await firstPull(page);
    await page.getByRole('searchbox', { name: 'Search name, SKU or barcode' }).fill('Kitenge');
    await page
      .getByRole('list', { name: 'Products' })
      .getByRole('listitem')
      .filter({ hasText: SHIRT.title })
      .click();
    const dialog = page.getByRole('dialog', { name: SHIRT.title });
    const colour = dialog.getByRole('group', { name: 'Colour' });
    const size = dialog.getByRole('group', { name: 'Size' });
    // The axes follow the names ("Red / S"), not the options' own order (size first).
    assert.deepEqual(
      await dialog.locator('.pos-axis').evaluateAll((axes) => axes.map((axis) => axis.ariaLabel)),
      ['Colour', 'Size'],
    );
    assert.deepEqual(await colour.getByRole('button').allTextContents(), ['Red', 'Blue', 'Green']);
    assert.equal(await colour.getByRole('button', { name: 'Green' }).isDisabled(), true);
    const confirm = dialog.getByRole('button', { name: /^(Add|Select an option|Out of stock)/ });
    assert.equal(await confirm.innerText(), 'Select an option');

    // Red then M: Red / M is sold out, so M moves the choice to Blue / M.
    await colour.getByRole('button', { name: 'Red' }).click();
    await size.getByRole('button', { name: 'M' }).click();
    assert.equal(
      await colour.getByRole('button', { name: 'Blue' }).getAttribute('aria-pressed'),
      'true',
    );
    await until('the Blue / M price on the button', async () =>
      (await confirm.innerText()).includes(tillMoney(1300)),
    );
    assert.equal((await confirm.innerText()).replace(/\s+/g, ' '), `Add · ${tillMoney(1300)}`);
    await shootPair(page, 'pos-option-grid', () => dialog.waitFor());

    await confirm.click();
    await dialog.waitFor({ state: 'detached' });
    const lines = page.getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
    await until('the shirt line', async () => (await lines.count()) === 1);
    assert.match(await lines.first().innerText(), /Blue \/ M[\s\S]*Ksh 1,300 × 1/);

    // A scan's answer shows over the product area, one at a time, clear of CHARGE.
    await page.getByRole('searchbox', { name: 'Search name, SKU or barcode' }).fill('');
    await page.evaluate(() => document.activeElement?.blur());
    for (const code of ['0000000000000', '1111111111116']) {
      await scanBurst(page, code);
      await page.getByText(code, { exact: true }).waitFor();
    }
    const toasts = page.locator('.pos-scan-toast');
    assert.equal(await toasts.count(), 1, 'a new scan replaces the last toast');
    assert.equal(await page.getByText('0000000000000', { exact: true }).count(), 0);
    const toast = await toasts.boundingBox();
    const charge = await page.getByRole('button', { name: /^CHARGE/ }).boundingBox();
    const grid = await page.locator('.pos-grid').boundingBox();
    const apart =
      toast.x + toast.width <= charge.x ||
      charge.x + charge.width <= toast.x ||
      toast.y + toast.height <= charge.y ||
      charge.y + charge.height <= toast.y;
    assert.ok(apart, `the toast ${JSON.stringify(toast)} covers CHARGE ${JSON.stringify(charge)}`);
    assert.ok(
      toast.x >= grid.x && toast.x + toast.width <= grid.x + grid.width,
      `the toast ${JSON.stringify(toast)} sits over the products ${JSON.stringify(grid)}`,
    );
    await shoot(page, 'pos-scan-toast');
  });

  it('shows the sales by day with the summary, and a sale in full', async () => {
    const opened = await open(owner, { path: '/pos', ...DESKTOP });
    const { page } = opened;
    await opened.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await firstPull(page);
    await page.getByRole('button', { name: 'Orders' }).click();

    const answer = await backend.api('GET', '/orders?limit=500', { token: owner.token });
    const orders = answer.body.orders
      .map((order) => ({ ...order, at: order.time_of_supply ?? order.created_at ?? '' }))
      .sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0))
      .slice(0, 100);
    const counts = new Map();
    for (const order of orders)
      counts.set(localDay(order.at), (counts.get(localDay(order.at)) ?? 0) + 1);
    const today = orders.filter(
      (order) => localDay(order.at) === localDay(new Date().toISOString()),
    );

    const region = page.getByRole('region', { name: 'Recent sales' });
    await region.getByRole('heading').first().waitFor();
    const headings = await region.getByRole('heading').allInnerTexts();
    assert.equal(headings.length, counts.size, headings.join(' | '));
    assert.match(headings[0], new RegExp(`^Today\\s+${today.length} sales?$`));
    assert.deepEqual(
      headings.map((heading) => Number(/(\d+) sales?$/.exec(heading)?.[1])),
      [...counts.values()],
    );
    const figure = async (label) =>
      page.locator('.pos-summary__figure').filter({ hasText: label }).locator('dd').innerText();
    assert.equal(await figure('Sales today'), String(today.length));
    const revenue = today.reduce((sum, order) => sum + order.total, 0);
    assert.equal(await figure('Revenue'), tillMoney(revenue));
    if (orders.length === 100) {
      await page.getByRole('button', { name: /^Load \d+ older$/ }).waitFor();
    }
    await shootPair(page, 'pos-orders-tab', () => region.getByRole('heading').first().waitFor());

    const number = sale.body.order_number;
    await region.getByRole('button', { name: new RegExp(number) }).click();
    const detail = page.getByRole('dialog', { name: number });
    for (const section of ['Items', 'Totals', 'Customer']) {
      await detail.getByRole('region', { name: section }).waitFor();
    }
    await detail.getByText('Walk-in customer').waitFor();
    await detail.getByText('Cash · paid').waitFor();
    await detail.getByRole('button', { name: 'Copy link' }).click();
    await detail.getByRole('button', { name: 'Link copied' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.endsWith(sale.body.client_uuid), copied);
    await shootPair(page, 'pos-sale-detail', () =>
      detail.getByRole('region', { name: 'Totals' }).waitFor(),
    );
  });

  it('keeps a staff member without manage_orders off the till, here and at the backend', async () => {
    const staffList = await backend.api('GET', '/staff', { token: owner.token });
    const member = staffList.body.staff.find((entry) => entry.email === DEMO_STAFF);
    const changed = await backend.api('PUT', `/staff/${member._id}`, {
      token: owner.token,
      body: { role: 'custom', permissions: ['manage_inventory', 'view_customers'] },
    });
    assert.equal(changed.status, 200, JSON.stringify(changed.body));
    const staff = await backend.signIn(DEMO_STAFF);
    assert.ok(staff.staff !== null, 'the staff member signs in as staff');

    const wide = (await open(staff, { path: '/pos', ...DESKTOP })).page;
    await wide.waitForURL((url) => url.pathname === '/');
    await wide.getByText(/Good (morning|afternoon|evening), Brian/).waitFor();
    assert.equal(await wide.getByRole('button', { name: 'Open point of sale' }).count(), 0);
    await wide.goto(new URL('/pos', wide.url()).href);
    await wide.waitForURL((url) => url.pathname === '/');

    const narrow = (await open(staff, { path: '/', ...PHONE })).page;
    await narrow.getByRole('button', { name: 'More options' }).click();
    const panel = narrow.getByRole('dialog', { name: 'More options' });
    await panel.getByRole('button', { name: 'Finances' }).waitFor();
    assert.equal(await panel.getByRole('button', { name: 'Point of Sale' }).count(), 0);

    const refused = await backend.api('POST', '/sellers/me/pos/sale', {
      token: staff.token,
      body: { items: [{ product_id: sale.body.order.items[0].product_id, quantity: 1 }] },
    });
    assert.equal(refused.status, 403, JSON.stringify(refused.body));
  });
});
