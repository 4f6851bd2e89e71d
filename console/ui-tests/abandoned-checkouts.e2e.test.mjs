// The abandoned checkouts screen in Chromium against a real kovrin-backend seeded with the
// demo shop, whose unpaid online checkouts are older than an hour (one already recovered,
// one with a local phone number): the list, the WhatsApp link, a recovery e-mail that
// reaches the development mailbox, the CSV export, the narrow cards, and a refresh after
// the development clock moved on.
/* global window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';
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
  requestJson,
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';

const RECOVERY_SUBJECT = /left something in your cart/i;

describe('abandoned checkouts against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let auth;
  let session;
  /** The demo's checkouts as the backend lists them. */
  let checkouts = [];

  const page = () => session.page;
  const table = () => page().getByRole('table', { name: 'Abandoned checkouts' });
  const nameOf = (checkout) => checkout.shipping_address?.full_name || 'Unknown';
  const rowOf = (checkout) =>
    table().getByRole('row').filter({ hasText: checkout.shipping_address.email });

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    auth = await backend.signIn(DEMO_OWNER);
    const listed = await backend.api('GET', '/orders/abandoned?page=1&limit=100', {
      token: auth.token,
    });
    assert.equal(listed.status, 200, JSON.stringify(listed.body));
    checkouts = listed.body.checkouts;
    session = await openScreen();
  });

  async function openScreen() {
    const opened = await openSignedIn(browser, backend, auth, {
      path: '/abandoned-checkouts',
      ...DESKTOP,
    });
    await dismissPayoutPrompt(opened.page, auth.seller);
    // WhatsApp opens outside the console: the link is kept instead of being followed.
    await opened.page.evaluate(() => {
      window.openedLinks = [];
      window.open = (url) => {
        window.openedLinks.push(String(url));
        return null;
      };
    });
    return opened;
  }

  after(async () => {
    try {
      await closePages([session]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it('lists the demo checkouts with their figures and recovery states', async () => {
    assert.ok(checkouts.length >= 3, `the demo shop has abandoned checkouts: ${checkouts.length}`);
    const recovered = checkouts.find((checkout) => checkout.recovery_email_sent === true);
    assert.ok(recovered, 'one demo checkout was recovered already');

    await page().getByRole('heading', { name: 'Abandoned checkouts', level: 1 }).waitFor();
    const count = `${checkouts.length} checkout${checkouts.length === 1 ? '' : 's'}`;
    await page().getByText(count, { exact: true }).waitFor();
    await until(
      'a row per checkout',
      async () => (await table().getByRole('row').count()) === Math.min(checkouts.length, 20) + 1,
    );
    const headings = await table().getByRole('columnheader').allInnerTexts();
    assert.deepEqual(
      headings.map((text) => text.trim()),
      ['Select all checkouts', 'Customer', 'Email', 'Items', 'Total', 'Created', 'Recovery status'],
    );
    await rowOf(recovered).getByText('Sent', { exact: true }).waitFor();
    const figures = page().getByRole('definition');
    assert.equal(await figures.nth(0).innerText(), String(checkouts.length));
    const sent = checkouts.filter((checkout) => checkout.recovery_email_sent === true).length;
    assert.equal(await figures.nth(2).innerText(), String(sent));
    assert.equal(
      await figures.nth(3).innerText(),
      `${Math.round((sent / checkouts.length) * 100)}%`,
    );
  });

  it('opens WhatsApp with a local number turned into 254, and shows no button without a phone', async () => {
    const local = checkouts.find((checkout) =>
      /^0/.test((checkout.shipping_address?.phone ?? '').trim()),
    );
    assert.ok(local, 'one demo checkout has a local phone number');
    await rowOf(local)
      .getByRole('button', { name: `WhatsApp ${nameOf(local)}` })
      .click();
    const opened = await until('the WhatsApp link', () =>
      page().evaluate(() => window.openedLinks.at(-1)),
    );
    const url = new URL(opened);
    const digits = local.shipping_address.phone.replace(/\D/g, '');
    assert.equal(url.pathname, `/254${digits.slice(1)}`);
    assert.match(url.pathname, /^\/2547/);
    assert.match(url.searchParams.get('text'), /we noticed you left some items in your cart/);

    const phoneless = checkouts.find((checkout) => !checkout.shipping_address?.phone);
    if (phoneless !== undefined && phoneless.shipping_address?.email) {
      assert.equal(
        await rowOf(phoneless)
          .getByRole('button', { name: /^WhatsApp/ })
          .count(),
        0,
      );
    }
  });

  it('sends a recovery e-mail that reaches the mailbox and turns the badge "Sent"', async () => {
    const target = checkouts.find(
      (checkout) => checkout.recovery_email_sent !== true && checkout.shipping_address?.email,
    );
    assert.ok(target, 'one demo checkout waits for its recovery e-mail');
    const email = target.shipping_address.email;
    assert.equal(
      (await backend.mailbox(email)).filter((m) => RECOVERY_SUBJECT.test(m.subject)).length,
      0,
    );
    const row = rowOf(target);
    await row.getByText('Not sent', { exact: true }).waitFor();
    await row.getByRole('button', { name: `Send recovery email to ${nameOf(target)}` }).click();
    await row.getByText('Sent', { exact: true }).waitFor();
    const message = await until('the recovery e-mail in the mailbox', async () =>
      (await backend.mailbox(email)).find((entry) => RECOVERY_SUBJECT.test(entry.subject)),
    );
    assert.match(message.body, /Complete your purchase here/);
    // The backend keeps it: a reload still says "Sent".
    await page().reload();
    await rowOf(target).getByText('Sent', { exact: true }).waitFor();
  });

  it('exports the shown checkouts as CSV with the headings', async () => {
    await table().getByRole('row').nth(1).waitFor();
    const [download] = await Promise.all([
      page().waitForEvent('download'),
      (async () => {
        await page().getByRole('button', { name: 'Export' }).click();
        await page().getByRole('menuitem', { name: 'Export as CSV' }).click();
      })(),
    ]);
    assert.match(download.suggestedFilename(), /^abandoned-checkouts-\d{4}-\d{2}-\d{2}\.csv$/);
    const lines = (await readFile(await download.path(), 'utf8')).split('\n');
    assert.equal(
      lines[0],
      '"Customer","Email","Items","Total","Currency","Created","Recovery Sent"',
    );
    assert.equal(lines.length, Math.min(checkouts.length, 20) + 1);
    assert.match(
      lines[1],
      /^"[^"]*","[^"]*","\d+","\d+\.\d{2}","[A-Z]{3}","\d{4}-\d{2}-\d{2}T[\d:.]+Z","(Yes|No)"$/,
    );
  });

  it('shows cards with their age on a narrow window', async () => {
    await shootPair(page(), 'abandoned-checkouts', async (shown) => {
      if (shown.viewportSize().width === PHONE.width) {
        const cards = shown.getByRole('list', { name: 'Abandoned checkouts' });
        await cards.getByRole('listitem').first().waitFor();
        const text = await cards.getByRole('listitem').first().innerText();
        assert.match(text, /\d+(h|m) ago|\d+ days? ago/);
      } else {
        await table().getByRole('row').nth(1).waitFor();
      }
    });
  });
  it('"Refresh" brings in a checkout that has just turned an hour old', async () => {
    await page().setViewportSize(DESKTOP);
    await table().getByRole('row').nth(1).waitFor();
    const before = await table().getByRole('row').count();
    // The demo's checkout still in progress is 20 minutes old: an hour on, it is abandoned.
    const moved = await requestJson(`${backend.origin}/dev/clock`, {
      method: 'POST',
      body: { advance_hours: 1 },
    });
    assert.equal(moved.status, 200, JSON.stringify(moved.body));
    const listed = await backend.api('GET', '/orders/abandoned?page=1&limit=100', {
      token: auth.token,
    });
    assert.equal(listed.body.total, checkouts.length + 1, JSON.stringify(listed.body.total));
    await page().getByRole('button', { name: 'Refresh' }).click();
    await until(
      'the new row',
      async () => (await table().getByRole('row').count()) === Math.min(before + 1, 21),
    );
    const count = `${checkouts.length + 1} checkouts`;
    await page().getByText(count, { exact: true }).waitFor();
  });
});
