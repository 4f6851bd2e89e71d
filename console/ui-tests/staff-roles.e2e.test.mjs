// What a staff member meets on each screen, in Chromium against the demo shop of the real
// local backend: a cashier invited with `manage_orders` alone is told at once what it may
// not do, and is offered no action the backend would refuse; Settings opens on a section
// that has a screen; the home and product figures count what they say.
/* global document -- page.waitForFunction callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium, openLiveConsole } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  startLiveBackend,
} from './live-backend.mjs';

const CASHIER_EMAIL = 'cashier.only@kovrin.test';
const CASHIER_PASSWORD = 'Till-Cashier-2026!';
const TEMPLATES_NOTICE =
  'You can view these templates but not change them. Ask the store owner for the Manage settings permission.';

/** Invites a staff member with exactly `permissions` and accepts the invitation over HTTP. */
async function inviteStaff(backend, owner, { email, password, permissions }) {
  const invited = await backend.api('POST', '/staff/invite', {
    token: owner.token,
    body: { email, role: 'custom', permissions },
  });
  assert.equal(invited.status, 201, JSON.stringify(invited.body));
  const token = new URL(invited.body.invite_link).pathname.split('/').pop();
  const askedAt = Date.now() - 1000;
  await backend.api('POST', '/auth/send-verification-code', { body: { email } });
  const code = await backend.newestCode(email, askedAt);
  const verified = await backend.api('POST', '/auth/verify-email', { body: { email, code } });
  assert.equal(verified.status, 200, JSON.stringify(verified.body));
  const accepted = await backend.api('POST', `/invites/${token}/accept`, {
    body: { first_name: 'Otieno', last_name: 'Till', password },
  });
  assert.ok([200, 201].includes(accepted.status), JSON.stringify(accepted.body));
  assert.deepEqual(accepted.body.staff.permissions, permissions);
  return { token: accepted.body.token, seller: accepted.body.seller, staff: accepted.body.staff };
}

describe('screens that fit the member’s role, on the real local backend', () => {
  let browser;
  let backend;
  let owner;
  let cashier;
  let opened = [];

  const open = async (session, path) => {
    const result = await openSignedIn(browser, backend, session, { path, ...DESKTOP });
    opened.push(result);
    await dismissPayoutPrompt(result.page, session.seller);
    return result.page;
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
    cashier = await inviteStaff(backend, owner, {
      email: CASHIER_EMAIL,
      password: CASHIER_PASSWORD,
      permissions: ['manage_orders'],
    });
    // The demo shop has customized its receipt: a template to look at.
    const templates = await backend.api('GET', '/sellers/me/print-templates?type=receipt', {
      token: owner.token,
    });
    assert.ok(templates.body.templates.length > 0, JSON.stringify(templates.body));
  });

  afterEach(async () => {
    const closing = opened;
    opened = [];
    await closePages(closing);
  });

  after(() => closeAll(browser, backend));

  it('offers a manage_orders cashier the orders on the home screen, and nothing of the catalogue', async () => {
    const page = await open(cashier, '/');
    await page.getByRole('button', { name: 'View orders' }).waitFor();
    await page.locator('.dash-counter').first().waitFor();
    const counters = await page.locator('.dash-counter__label').allTextContents();
    assert.deepEqual(counters, ['Orders', 'Pending'], counters.join(', '));
    assert.equal(await page.getByRole('button', { name: 'Add product' }).count(), 0);
    // The demo shop has an address under the storefront domain: its link may be shared.
    await page.getByRole('button', { name: 'Share store' }).waitFor();
    // The sales card shows the store's takings, which this member may not see.
    assert.equal(await page.getByText('Sales', { exact: true }).count(), 0);
  });

  it('opens the templates read-only for the cashier, saying so before anything is tried', async () => {
    const page = await open(cashier, '/tools/order-printer/templates');
    await page.getByText(TEMPLATES_NOTICE).waitFor();
    await page.getByRole('button', { name: 'View Receipt' }).waitFor();
    for (const refused of [/^New template$/, /^Customize /, /^Reset$/]) {
      assert.equal(await page.getByRole('button', { name: refused }).count(), 0, String(refused));
    }

    await page.getByRole('button', { name: 'View Receipt' }).click();
    await page.waitForURL((url) => /\/templates\/[0-9a-f]{24}$/.test(url.pathname));
    await page.getByText(TEMPLATES_NOTICE).waitFor();
    await page.getByRole('heading', { name: 'View template' }).waitFor();
    assert.ok(await page.getByLabel('Template name').isDisabled(), 'the name cannot be edited');
    for (const refused of ['Save', 'Saved', 'Delete', 'Reset to defaults']) {
      assert.equal(await page.getByRole('button', { name: refused, exact: true }).count(), 0);
    }

    await page.goto(new URL('/tools/order-printer/templates/new', page.url()).href);
    await page
      .getByText(
        "You can't open print templates. Ask the store owner for the Manage settings permission.",
      )
      .waitFor();
    assert.equal(await page.getByRole('button', { name: 'Create and edit' }).count(), 0);

    // A customer's address typed by hand: told at once, not refused by the backend later.
    const customers = await backend.api('GET', '/buyers?limit=1', { token: owner.token });
    const customer = (customers.body.customers ?? customers.body.buyers ?? customers.body)[0];
    for (const path of ['/customers/new', `/customers/${customer._id}`]) {
      await page.goto(new URL(path, page.url()).href);
      await page
        .getByText(
          "You can't open customers. Ask the store owner for the View customers or Manage customers permission.",
        )
        .waitFor();
    }
  });

  it('opens Settings for the cashier on a plain statement, not on a section still to come', async () => {
    const page = await open(cashier, '/');
    await page.getByRole('link', { name: 'Settings', exact: true }).click();
    await page.getByRole('navigation', { name: 'Settings sections' }).waitFor();
    await page.getByText('No settings are open to you yet.').waitFor();
    assert.equal(new URL(page.url()).pathname, '/settings');
    assert.equal(await page.getByText('Coming soon').count(), 0);
  });

  it('opens Settings for the owner on the first section that has a screen', async () => {
    const page = await open(owner, '/');
    await page.getByRole('link', { name: 'Settings', exact: true }).click();
    await page.waitForURL((url) => url.pathname === '/settings/notifications');
    await page.getByRole('navigation', { name: 'Settings sections' }).waitFor();
    assert.equal(await page.getByText('Coming soon').count(), 0);
  });

  it('counts as pending only the orders still to fulfil, and the products by status', async () => {
    // The demo shop has counter sales handed over but not yet paid: pending, not to fulfil.
    const allPending = await backend.api('GET', '/orders?status=pending&limit=1', {
      token: owner.token,
    });
    const toFulfil = await backend.api('GET', '/orders?status=pending&filter=unfulfilled&limit=1', {
      token: owner.token,
    });
    assert.ok(
      allPending.body.total > toFulfil.body.total,
      `the demo shop holds pending orders that are fulfilled: ${JSON.stringify([allPending.body.total, toFulfil.body.total])}`,
    );
    const dashboard = await backend.api('GET', '/sellers/me/dashboard', { token: owner.token });
    assert.equal(dashboard.body.pending_orders, toFulfil.body.total);
    const page = await open(owner, '/');
    // Once loaded, the counter reads its number and what it counts.
    const pending = page.locator('.dash-counter').filter({ hasText: 'Pending' });
    await pending.locator('dd').filter({ hasText: /^\d/ }).waitFor();
    const shown = await pending.locator('.dash-counter__value').textContent();
    assert.equal(shown, `${String(toFulfil.body.total)}to fulfil`);

    const active = await backend.api('GET', '/products/me?status=active&limit=1', {
      token: owner.token,
    });
    assert.ok(active.body.total > 20, `more active products than one page: ${active.body.total}`);
    await page.goto(new URL('/products', page.url()).href);
    const figure = (label) =>
      page.locator('.product-metric').filter({ hasText: label }).locator('dd');
    await page.waitForFunction(
      (expected) =>
        [...document.querySelectorAll('.product-metric')].some(
          (node) => node.textContent === `Active${expected}`,
        ),
      String(active.body.total),
    );
    assert.equal(await figure('Total products').innerText(), String(active.body.total));
  });

  it("names a custom role's permissions on the invitation", async () => {
    const invited = await backend.api('POST', '/staff/invite', {
      token: owner.token,
      body: {
        email: 'invited.custom@kovrin.test',
        role: 'custom',
        permissions: ['manage_orders', 'view_customers'],
      },
    });
    assert.equal(invited.status, 201, JSON.stringify(invited.body));
    const path = new URL(invited.body.invite_link).pathname;
    const invitation = await openLiveConsole(browser, { apiBase: backend.apiBase, path });
    opened.push(invitation);
    const { page } = invitation;
    await page
      .getByText("You've been invited as a team member who can manage orders and view customers")
      .waitFor();
    assert.equal(await page.getByText('invited as custom').count(), 0);
  });
});
