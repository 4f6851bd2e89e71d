// The frame, the inbox, the dashboard and the settings frame in Chromium against the real
// local backend with its demo shop (one backend for the file). Each run also leaves
// screenshots of the main screens at 1280 × 800 and 390 × 844 for review (see
// live-backend.mjs for the folder).
/* global document, indexedDB, localStorage, window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openLiveConsole } from './browser.mjs';
import {
  DEMO_OWNER,
  DEMO_PASSWORD,
  DEMO_STAFF,
  DEMO_STORE,
  DESKTOP,
  PHONE,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  shoot,
  signInOnScreen,
  startLiveBackend,
  until,
} from './live-backend.mjs';

const SIDEBAR_ITEMS = [
  'Home',
  'Orders',
  'Products',
  'Customers',
  'Finances',
  'Analytics',
  'Marketing',
  'Discounts',
  'Online Store',
  'Browse tools',
];

/** Appends outbox entries the way the console queues an offline customer edit. */
function queueCustomerEdits(page, count) {
  const now = Date.now();
  const entries = Array.from({ length: count }, (_, index) => {
    const at = new Date(now + index).toISOString();
    const id =
      Math.floor(now / 1000)
        .toString(16)
        .padStart(8, '0') + randomBytes(8).toString('hex');
    return {
      id: `${(now + index).toString(36).padStart(9, '0')}-${randomBytes(8).toString('hex')}`,
      table: 'customers',
      op: 'upsert',
      row: {
        _id: id,
        first_name: `Mteja ${index + 1}`,
        last_name: 'Offline',
        // The console's customer forms require an e-mail, and so does the backend.
        email: `mteja.${id}@example.test`,
        created_at: at,
        updated_at: at,
      },
      client_time: at,
      tries: 0,
      enqueued_at: now + index,
    };
  });
  return page.evaluate(async (queued) => {
    const db = await new Promise((done, fail) => {
      const opening = indexedDB.open('kovrin-sync');
      opening.onsuccess = () => done(opening.result);
      opening.onerror = () => fail(opening.error);
    });
    try {
      const store = () =>
        db.transaction('kv', 'readwrite', { durability: 'strict' }).objectStore('kv');
      const outbox = await new Promise((done, fail) => {
        const reading = store().get('kovrin.sync.outbox');
        reading.onsuccess = () => done(JSON.parse(reading.result ?? '[]'));
        reading.onerror = () => fail(reading.error);
      });
      await new Promise((done, fail) => {
        const writing = store().put(JSON.stringify([...outbox, ...queued]), 'kovrin.sync.outbox');
        writing.onsuccess = () => done();
        writing.onerror = () => fail(writing.error);
      });
    } finally {
      db.close();
    }
  }, entries);
}

describe('the frame on the demo shop of the real local backend, in Chromium', () => {
  let browser;
  let backend;
  let owner;
  let opened = [];

  const open = async (session, options) => {
    const result = await openSignedIn(browser, backend, session, options);
    opened.push(result);
    return result.page;
  };
  const pathname = (page) => new URL(page.url()).pathname;
  const sidebar = (page) => page.getByRole('navigation', { name: 'Main' });
  const bell = (page) => page.getByRole('button', { name: /^Notifications/ });

  before(async () => {
    backend = await startLiveBackend({ demo: true, mpesaDelayMs: 300 });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
  });

  afterEach(async () => {
    const closing = opened;
    opened = [];
    await closePages(closing);
  });

  after(() => closeAll(browser, backend));

  it('signs the demo owner in on screen, onto a dashboard of the shop with every tab', async () => {
    const session = await openLiveConsole(browser, {
      apiBase: backend.apiBase,
      path: '/login',
      ...DESKTOP,
    });
    opened.push(session);
    const { page } = session;
    await signInOnScreen(page, backend, { email: DEMO_OWNER, password: DEMO_PASSWORD });

    await page.waitForURL((url) => url.pathname === '/');
    await sidebar(page).waitFor();
    const items = await sidebar(page).getByRole('link').allTextContents();
    for (const item of [...SIDEBAR_ITEMS, 'Settings']) {
      assert.ok(items.includes(item), `the sidebar offers ${item}: ${items.join(', ')}`);
    }
    await page.getByRole('button', { name: `Store: ${DEMO_STORE}` }).waitFor();

    // The counters are the shop's own figures.
    const orders = await backend.api('GET', '/orders?limit=5', { token: owner.token });
    const products = await backend.api('GET', '/products/me?limit=1', { token: owner.token });
    const counter = async (label) => {
      const value = page
        .locator('.dash-counter')
        .filter({ hasText: label })
        .locator('.dash-counter__value');
      return /^[\d,]+/.exec((await value.textContent()) ?? '')?.[0];
    };
    await until(
      'the order counter',
      async () => (await counter('Orders')) === String(orders.body.total),
    );
    assert.equal(await counter('Products'), String(products.body.total));
    // The latest orders are listed, newest first, as the backend has them.
    const firstOrder = orders.body.orders[0];
    await page
      .getByRole('button', { name: new RegExp(firstOrder.order_number) })
      .first()
      .waitFor();
    await dismissPayoutPrompt(page, owner.seller);
    await shoot(page, 'dashboard');
    await shoot(page, 'dashboard', { fullPage: true });
  });

  it('shows the dashboard on a phone with the tab bar', async () => {
    const page = await open(owner, { path: '/', ...PHONE });
    const tabs = page.getByRole('navigation', { name: 'Tabs' });
    await tabs.waitFor();
    assert.deepEqual(await tabs.getByRole('link').allTextContents(), [
      'Home',
      'Orders',
      'Products',
      'Customers',
    ]);
    await page.getByText('Recent orders').waitFor();
    await dismissPayoutPrompt(page, owner.seller);
    await shoot(page, 'dashboard');
    await shoot(page, 'dashboard', { fullPage: true });
  });

  it('scrolls each screen inside the frame, never the window itself', async () => {
    // A document taller than the window adds a second scrollbar beside the frame's own
    // and slides the top bar away with the page.
    const screens = [
      { path: '/', shows: 'Recent orders' },
      { path: '/orders', shows: 'Orders' },
      { path: '/products', shows: 'Total products' },
      { path: '/customers', shows: 'Customers' },
      { path: '/customers/new', shows: 'First name' },
      { path: '/settings/printer', shows: 'Receipt printer' },
      { path: '/tools', shows: 'Tools' },
    ];
    for (const size of [DESKTOP, PHONE]) {
      const page = await open(owner, { path: '/', ...size });
      for (const { path, shows } of screens) {
        await page.goto(new URL(path, page.url()).href);
        await page.getByText(shows, { exact: false }).first().waitFor();
        await page.waitForFunction(() => document.querySelector('.k-skeleton') === null);
        const { scrollHeight, innerHeight } = await page.evaluate(() => ({
          scrollHeight: document.scrollingElement.scrollHeight,
          innerHeight: window.innerHeight,
        }));
        assert.ok(
          scrollHeight <= innerHeight,
          `${path} at ${size.width} wide makes the window ${scrollHeight} px tall in ${innerHeight} px`,
        );
      }
    }
  });

  it('keeps what the seller typed when the window crosses between the two frames', async () => {
    // The wide and the narrow frame are different trees; the screen must not be remounted
    // (and its unsaved input lost) when a window is resized or maximised across the edge.
    const page = await open(owner, { path: '/tools/invoices/new', ...DESKTOP });
    const name = page.getByLabel('Customer or business name');
    await name.fill('Duka la Mama Amina');
    for (const size of [PHONE, DESKTOP]) {
      await page.setViewportSize(size);
      await page.waitForFunction(
        (wide) => document.querySelector(wide ? '.wide-frame' : '.narrow-frame') !== null,
        size === DESKTOP,
      );
      assert.equal(await name.inputValue(), 'Duka la Mama Amina', `at ${size.width} wide`);
    }
  });

  it('keeps a staff member without manage_orders away from the orders', async () => {
    const staffList = await backend.api('GET', '/staff', { token: owner.token });
    const member = staffList.body.staff.find((entry) => entry.email === DEMO_STAFF);
    const changed = await backend.api('PUT', `/staff/${member._id}`, {
      token: owner.token,
      body: { role: 'custom', permissions: ['manage_inventory', 'view_customers'] },
    });
    assert.deepEqual(changed.body.permissions, ['manage_inventory', 'view_customers']);
    const staff = await backend.signIn(DEMO_STAFF);
    assert.ok(staff.staff !== null, 'the staff member signs in as staff');

    const wide = await open(staff, { path: '/', ...DESKTOP });
    await sidebar(wide).waitFor();
    const items = await sidebar(wide).getByRole('link').allTextContents();
    assert.ok(items.includes('Products') && items.includes('Customers'), items.join(', '));
    assert.ok(!items.includes('Orders'), `no Orders item: ${items.join(', ')}`);
    await wide.goto(new URL('/orders', wide.url()).href);
    await wide.waitForURL((url) => url.pathname === '/');
    await wide.getByText(/Good (morning|afternoon|evening), Brian/).waitFor();

    const narrow = await open(staff, { path: '/', ...PHONE });
    const tabs = narrow.getByRole('navigation', { name: 'Tabs' });
    await tabs.waitFor();
    assert.deepEqual(await tabs.getByRole('link').allTextContents(), [
      'Home',
      'Products',
      'Customers',
    ]);

    // The backend refuses the orders to this session too.
    const refused = await backend.api('GET', '/orders?limit=1', { token: staff.token });
    assert.equal(refused.status, 403, JSON.stringify(refused.body));
  });

  it('opens the palette with Ctrl+K, finds a demo product from two letters, closes on Escape', async () => {
    const page = await open(owner, { path: '/', ...DESKTOP });
    await dismissPayoutPrompt(page, owner.seller);
    const palette = page.getByRole('dialog', { name: 'Command palette' });

    await page.keyboard.press('Control+k');
    await palette.waitFor();
    await palette.getByRole('group', { name: 'Jump to' }).waitFor();
    await shoot(page, 'palette');
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'hidden' });

    // Two letters of a demo product's name; the backend's own search says what it finds.
    const query = 'ma';
    const found = await backend.api('GET', `/products/me?search=${query}&limit=5`, {
      token: owner.token,
    });
    const titles = found.body.products.map((product) => product.title);
    assert.ok(titles.length > 0, `the demo shop has products matching "${query}"`);

    await page.keyboard.press('Control+k');
    await palette.getByRole('combobox').fill(query);
    const products = palette.getByRole('group', { name: 'Products' });
    await products.waitFor();
    const options = await products.getByRole('option').allTextContents();
    assert.ok(
      options.some((text) => text.includes(titles[0])),
      `"${titles[0]}" in ${options.join(' | ')}`,
    );
    await shoot(page, 'palette-search');

    // Choosing it opens the product.
    await products.getByRole('option').filter({ hasText: titles[0] }).first().click();
    await page.waitForURL(`**/product/${found.body.products[0]._id}`);
  });

  it('searches the demo shop from the phone search', async () => {
    const page = await open(owner, { path: '/', ...PHONE });
    await dismissPayoutPrompt(page, owner.seller);
    await page.getByRole('button', { name: 'Search' }).click();
    await page.getByRole('combobox', { name: 'Search products, orders, customers' }).fill('ma');
    await page.getByRole('group', { name: 'Products' }).waitFor();
    // Shillings, and the backend's order numbers as they are (they carry their "#").
    assert.match(await page.getByRole('group', { name: 'Products' }).textContent(), /Ksh\s\d/);
    const orders = await page
      .getByRole('group', { name: 'Orders' })
      .getByRole('option')
      .allTextContents();
    assert.ok(orders.length > 0 && orders.every((text) => /^#\d/.test(text)), orders.join(' | '));
    await shoot(page, 'palette');
  });

  it('switches to offline, counts the queued edits, and sends them once back online', async () => {
    const page = await open(owner, { path: '/', ...DESKTOP });
    const toggle = page.getByRole('switch', { name: /^Offline mode/ });
    await page.getByRole('switch', { name: 'Offline mode: Online' }).waitFor();
    await toggle.click();
    await page.getByRole('switch', { name: 'Offline mode: Offline', checked: true }).waitFor();
    assert.equal(await toggle.textContent(), 'Offline');

    await queueCustomerEdits(page, 2);
    await page.reload();
    await page
      .getByRole('switch', { name: 'Offline mode: Offline, 2 queued', checked: true })
      .waitFor();
    assert.equal(await toggle.textContent(), 'Offline2');

    await toggle.click();
    await page.getByRole('switch', { name: 'Offline mode: Online' }).waitFor({ timeout: 30_000 });

    // The phone's "More" panel says it in words.
    const phone = await open(owner, { path: '/', ...PHONE });
    const more = () => phone.getByRole('button', { name: 'More options' }).click();
    const row = phone.getByRole('switch', { name: 'Offline mode' });
    await more();
    await phone.getByText('Auto - live when online').waitFor();
    await row.click();
    await phone.getByText('Selling from local cache').waitFor();
    await queueCustomerEdits(phone, 1);
    await phone.reload();
    await more();
    await phone.getByText('1 change queued to sync').waitFor();
    await row.click();
    await phone.getByText('Auto - live when online').waitFor({ timeout: 30_000 });

    const customers = await until('the queued customers on the backend', async () => {
      const answer = await backend.api('GET', '/buyers?search=Offline&limit=10', {
        token: owner.token,
      });
      const list = answer.body?.buyers ?? answer.body?.customers ?? [];
      return list.length === 3 && list;
    });
    assert.deepEqual(customers.map((customer) => customer.first_name).sort(), [
      'Mteja 1',
      'Mteja 1',
      'Mteja 2',
    ]);
  });

  it('keeps edits of the notification preferences on the unsaved bar until saved', async () => {
    const page = await open(owner, { path: '/settings/notifications', ...DESKTOP });
    await page.getByRole('heading', { name: 'Notification language' }).waitFor();
    await page.getByRole('navigation', { name: 'Settings sections' }).waitFor();
    await dismissPayoutPrompt(page, owner.seller);
    await shoot(page, 'settings');

    const bar = page.getByRole('region', { name: 'Unsaved changes' });
    await page.getByRole('radio', { name: 'العربية' }).click();
    await bar.waitFor();
    await bar.getByRole('button', { name: 'Discard' }).click();
    await bar.waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('radio', { name: 'English' }).isChecked(), true);

    await page.getByRole('radio', { name: 'العربية' }).click();
    await page.getByRole('switch', { name: 'Do Not Disturb' }).click();
    await page.getByLabel('Start', { exact: true }).first().waitFor();
    await shoot(page, 'settings-unsaved');
    await bar.getByRole('button', { name: 'Save' }).click();
    // Quiet hours without times are refused, and the edits stay.
    await page.getByText('Add start and end times for Do Not Disturb.').first().waitFor();
    assert.equal(await bar.isVisible(), true);

    await page.getByRole('switch', { name: 'Do Not Disturb' }).click();
    await bar.getByRole('button', { name: 'Save' }).click();
    await bar.waitFor({ state: 'detached' });
    const saved = await backend.api('GET', '/sellers/me/notification-preferences', {
      token: owner.token,
    });
    assert.equal(saved.body.language, 'ar', JSON.stringify(saved.body));

    const phone = await open(owner, { path: '/settings', ...PHONE });
    await phone.getByText('Kovrin Seller v1.0.0').waitFor();
    await dismissPayoutPrompt(phone, owner.seller);
    await shoot(phone, 'settings');
  });

  it('lists the notifications of real sales, filters them and marks them read on the backend', async () => {
    const token = owner.token;
    const listed = await backend.api('GET', '/products/me?limit=2&status=active', { token });
    const [first, second] = listed.body.products;
    for (const product of [first, second]) {
      const sale = await backend.api('POST', '/sellers/me/pos/sale', {
        token,
        body: { items: [{ product_id: product._id, quantity: 1 }], payment_method: 'cash' },
      });
      assert.equal(sale.status, 201, JSON.stringify(sale.body));
    }
    const checkout = await backend.api('POST', '/sellers/me/pos/checkout', {
      token,
      body: { items: [{ product_id: first._id, quantity: 2 }], phone: '0712 345 678' },
    });
    assert.equal(checkout.status, 201, JSON.stringify(checkout.body));
    const inbox = await until('the payment notification', async () => {
      const answer = await backend.api('GET', '/sellers/me/notifications?limit=30', { token });
      return (
        answer.body.items.some((item) => item.title.startsWith('Payment received')) && answer.body
      );
    });
    const unread = inbox.unread_count;
    assert.ok(unread >= 4, `four notifications at least, got ${unread}`);

    const page = await open(owner, { path: '/notifications', ...DESKTOP });
    await page.getByRole('button', { name: `Notifications, ${unread} unread` }).waitFor();
    const rows = page.locator('.inbox-row');
    await until(
      'every notification listed',
      async () => (await rows.count()) === inbox.items.length,
    );
    assert.deepEqual(
      await page.locator('.inbox-row__title').allTextContents(),
      inbox.items.map((item) => item.title),
    );
    await page.getByText('Priority').first().waitFor();
    await dismissPayoutPrompt(page, owner.seller);
    await shoot(page, 'inbox');

    const filterTo = async (name) => {
      await page.getByRole('button', { name: /^Filter: / }).click();
      await page.getByRole('menuitem', { name }).click();
    };
    await filterTo('Payments');
    await page.getByText('No results').waitFor();
    await page.getByRole('button', { name: 'View all notifications' }).click();
    await until('all rows back', async () => (await rows.count()) === inbox.items.length);
    await page.getByRole('searchbox', { name: 'Search notifications' }).fill('payment received');
    await until('the search to keep one row', async () => (await rows.count()) === 1);
    await page.getByRole('searchbox', { name: 'Search notifications' }).fill('');

    // Pressing a row marks it read here and on the backend, and opens its order.
    const payment = inbox.items.find((item) => item.title.startsWith('Payment received'));
    await rows.filter({ hasText: payment.title }).click();
    await page.waitForURL(`**/order/${payment.order_id}`);
    await page.getByRole('button', { name: `Notifications, ${unread - 1} unread` }).waitFor();
    const count = await backend.api('GET', '/sellers/me/notifications/unread-count', { token });
    assert.equal(count.body.unread_count, unread - 1, JSON.stringify(count.body));

    await bell(page).click();
    await page.getByRole('button', { name: 'Mark all as read' }).click();
    await page.getByRole('button', { name: 'Notifications', exact: true }).waitFor();
    await filterTo('Unread');
    await page.getByText('You’re all caught up').waitFor();
    const none = await backend.api('GET', '/sellers/me/notifications/unread-count', { token });
    assert.equal(none.body.unread_count, 0, JSON.stringify(none.body));

    const phone = await open(owner, { path: '/notifications', ...PHONE });
    await phone.locator('.inbox-row').first().waitFor();
    await dismissPayoutPrompt(phone, owner.seller);
    await shoot(phone, 'inbox');
  });

  it('asks no one to set up payouts while the payout screen is still to come', async () => {
    // The demo owner has no payout method; this store gave its M-Pesa number on registering.
    const registered = await backend.registerSeller({
      email: 'amina@malipo.co.ke',
      password: 'Malipo#2026-till',
      storeName: 'Duka la Malipo',
    });
    const saved = await backend.api('PUT', '/sellers/me/payout-settings', {
      token: registered.token,
      body: { payout_method: 'mpesa', mpesa_type: 'personal', mpesa_phone: '0712 345 678' },
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));

    for (const session of [owner, registered]) {
      const page = await open(session, { path: '/', ...DESKTOP });
      const prompt = page.getByRole('dialog', { name: 'Set up your M-Pesa payouts' });
      // Looked for once the dashboard is drawn, where the prompt would show.
      await page.getByText('Recent orders').waitFor();
      assert.equal(await prompt.count(), 0, `${session.seller.store_name} was asked`);

      // Nor on coming back from the till.
      await page.goto(new URL('/pos', page.url()).href);
      await page
        .getByRole('navigation', { name: 'Till' })
        .getByRole('button', { name: 'Exit' })
        .click();
      await page.waitForURL((url) => url.pathname === '/');
      await page.getByText('Recent orders').waitFor();
      assert.equal(
        await prompt.count(),
        0,
        `${session.seller.store_name} was asked after the till`,
      );
    }
  });

  it('keeps a kiosk on the till, and sends a signed-out kiosk to sign-in first', async () => {
    const page = await open(owner, { path: '/', ...DESKTOP });
    await sidebar(page).waitFor();
    await page.evaluate(() => {
      localStorage.setItem('kiosk_active', '1');
      localStorage.setItem('kiosk_exit_pin', 'salt:digest');
    });
    for (const path of ['/orders', '/notifications', '/settings/notifications']) {
      await page.goto(new URL(path, page.url()).href);
      await page.waitForURL((url) => url.pathname === '/pos');
    }
    await page.evaluate(() => {
      localStorage.removeItem('auth_token');
      localStorage.removeItem('seller_data');
    });
    await page.goto(new URL('/orders', page.url()).href);
    await page.waitForURL((url) => url.pathname === '/login');
    assert.equal(pathname(page), '/login');
  });
});
