// The invoice list and the invoice page in Chromium against a real kovrin-backend seeded
// with the demo shop. Invoices are made through the API as the editor makes them; the test
// then works them through the screens: the summary and the tabs, a draft sent (the e-mail
// reaches the development mailbox) and marked paid, a sent one voided and printed as void,
// one paid in part with store credit shown and printed with the credit, loads that fail
// and are tried again, and, with the server's development clock, an overdue one.
//
// Printing opens the system dialog from a hidden frame; the page's print() is replaced in
// every frame so that the test keeps each printed document instead.
/* global navigator, window -- page callbacks run in the browser */
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, describe, it } from 'node:test';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  requestJson,
  shootPair,
  startLiveBackend,
  stubPrintDialog,
  until,
} from './live-backend.mjs';

const AMOUNT = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});
const kes = (amount) => `KES ${AMOUNT.format(amount)}`;
const WAIT = { timeout: 20_000 };

describe('invoices against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let owner;
  let opened;
  const tag = randomBytes(3).toString('hex');
  const draftEmail = `achieng.${tag}@example.co.ke`;
  const sentEmail = `baraka.${tag}@example.co.ke`;
  let draft;
  let sent;

  const page = () => opened.page;
  const api = async (method, path, body, token = owner.token) => {
    const answer = await requestJson(`${backend.apiBase}${path}`, { method, body, token });
    assert.ok(
      answer.status < 300,
      `${method} ${path}: ${answer.status} ${JSON.stringify(answer.body)}`,
    );
    return answer.body;
  };
  const createInvoice = (body) => api('POST', '/invoices', body);
  const list = () => page().getByRole('list', { name: 'Invoices' });
  const row = (number) => list().getByRole('link').filter({ hasText: number });
  const tab = (name) => page().getByRole('tab', { name, exact: true });
  const actions = () => page().getByRole('group', { name: 'Invoice actions' });
  const totals = () =>
    page()
      .locator('.invoice-doc__totals > div')
      .evaluateAll((lines) =>
        lines.map((line) => line.innerText.split('\n').map((part) => part.trim())),
      );
  /** Waits until the page offers exactly these actions, in this order. */
  const offered = (labels) =>
    until(`the actions ${labels.join(', ')}`, async () => {
      const shown = await actions().locator('button').allInnerTexts();
      return JSON.stringify(shown) === JSON.stringify(labels) ? shown : false;
    });
  const printed = () => page().evaluate(() => window.top.kovrinTestPrinted ?? []);

  /** The "Done" (or other) message after an action, read and closed with OK. */
  const notice = async (title) => {
    const dialog = page().getByRole('alertdialog', { name: title });
    await dialog.waitFor(WAIT);
    const text = (await dialog.locator('.k-dialog__description').innerText()).trim();
    await dialog.getByRole('button', { name: 'OK' }).click();
    await dialog.waitFor({ state: 'detached' });
    return text;
  };

  /** An action that asks first: its question, then the answer given. */
  const confirmAction = async (action, title, confirmLabel) => {
    await actions().getByRole('button', { name: action, exact: true }).click();
    const question = page().getByRole('alertdialog', { name: title });
    await question.waitFor(WAIT);
    const text = (await question.locator('.k-dialog__description').innerText()).trim();
    await question.getByRole('button', { name: confirmLabel, exact: true }).click();
    return text;
  };

  const openInvoice = async (invoice) => {
    await page().goto(new URL(`/tools/invoices/${invoice._id}`, page().url()).href);
    await page().getByRole('heading', { name: invoice.invoice_number, level: 1 }).waitFor(WAIT);
  };

  const openList = async (query = '') => {
    await page().goto(new URL(`/tools/invoices${query}`, page().url()).href);
    await page().getByRole('heading', { name: 'Invoices', level: 1 }).waitFor(WAIT);
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    owner = await backend.signIn(DEMO_OWNER);
    draft = await createInvoice({
      customer: { name: 'Achieng Otieno', email: draftEmail, phone: '0712 345 678' },
      items: [{ description: 'Shop fitting (days)', quantity: 2, unit_price: 4500 }],
      tax_rate: 16,
      terms: 'net_14',
      notes: 'Thank you for your business',
      terms_notes: 'Pay within 14 days',
    });
    sent = await createInvoice({
      customer: { name: 'Baraka Mwangi', email: sentEmail },
      items: [{ description: 'Shelf brackets', quantity: 10, unit_price: 350 }],
      terms: 'due_on_receipt',
    });
    sent = await api('POST', `/invoices/${sent._id}/send`);
    opened = await openSignedIn(browser, backend, owner, { path: '/tools/invoices' });
    await stubPrintDialog(opened.context);
    await dismissPayoutPrompt(page(), owner.seller);
  });

  after(async () => {
    try {
      await closePages([opened]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it('lists the invoices with the summary, the tabs and a search', async () => {
    await openList();
    await row(draft.invoice_number).waitFor(WAIT);
    const { summary } = await api('GET', '/invoices?limit=1');
    assert.ok(summary.outstanding_count >= 1, JSON.stringify(summary));
    const cards = await page().locator('.invoice-summary dd').allInnerTexts();
    const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;
    assert.deepEqual(cards, [
      kes(summary.outstanding_total),
      plural(summary.outstanding_count, 'invoice awaiting payment', 'invoices awaiting payment'),
      kes(summary.overdue_total),
      plural(summary.overdue_count, 'invoice past due', 'invoices past due'),
    ]);

    const draftRow = await row(draft.invoice_number).innerText();
    assert.match(draftRow, /Draft/);
    assert.match(draftRow, /Achieng Otieno/);
    assert.match(draftRow, / · Due /);
    assert.match(draftRow, new RegExp(kes(10440).replace('.', '\\.')));
    await shootPair(page(), 'invoices', () => row(draft.invoice_number).waitFor(WAIT));

    await tab('Draft').click();
    await until('the draft tab in the address', () => page().url().endsWith('?status=draft'));
    await row(draft.invoice_number).waitFor(WAIT);
    await row(sent.invoice_number).waitFor({ state: 'detached' });

    await tab('Outstanding').click();
    await row(sent.invoice_number).waitFor(WAIT);
    await row(draft.invoice_number).waitFor({ state: 'detached' });
    assert.match(await row(sent.invoice_number).innerText(), /Sent/);

    await tab('All').click();
    await page().getByRole('searchbox', { name: 'Search invoices' }).fill(`  baraka.${tag} `);
    await until('the search result', async () => (await list().getByRole('link').count()) === 1);
    await row(sent.invoice_number).waitFor();
    const searches = opened.apiRequests.filter((request) => request.path.includes('q='));
    assert.ok(
      searches.every((request) =>
        request.path.includes(`q=${encodeURIComponent(`baraka.${tag}`)}`),
      ),
      `only the finished, trimmed search is sent: ${JSON.stringify(searches)}`,
    );
  });

  it('opens the tab the status parameter names, and says when a tab has nothing', async () => {
    await openList('?status=void');
    await until(
      'the void tab selected',
      async () => (await tab('Void').getAttribute('aria-selected')) === 'true',
    );
    await page().getByText('No void invoices').waitFor(WAIT);
    const asked = opened.apiRequests.filter((request) => request.path.startsWith('/invoices?'));
    assert.ok(
      asked.at(-1)?.path.includes('status=void'),
      `the list asked for the void tab: ${JSON.stringify(asked.at(-1))}`,
    );
  });

  it('sends a draft, whose e-mail reaches the mailbox, then marks it paid', async () => {
    await openList();
    await row(draft.invoice_number).click();
    await page().getByRole('heading', { name: draft.invoice_number, level: 1 }).waitFor(WAIT);
    assert.equal(new URL(page().url()).pathname, `/tools/invoices/${draft._id}`);
    const documentText = await page()
      .getByRole('article', { name: 'Invoice document' })
      .innerText();
    for (const text of [
      'INVOICE',
      'BILL TO',
      'Achieng Otieno',
      draftEmail,
      'Shop fitting (days)',
      '4,500',
      '9,000',
      'NOTES',
      'Thank you for your business',
      'TERMS & CONDITIONS',
    ]) {
      assert.ok(documentText.includes(text), `the document shows ${text}:\n${documentText}`);
    }
    assert.match(documentText, /Due: \d{1,2} [A-Z][a-z]{2} \d{4}/);
    assert.deepEqual(await totals(), [
      ['Subtotal', kes(9000)],
      ['VAT (16%)', kes(1440)],
      ['Total due', kes(10440)],
    ]);
    await offered(['Send invoice', 'Delete draft', 'Print / Download']);

    await actions().getByRole('button', { name: 'Send invoice' }).click();
    assert.equal(await notice('Done'), `Sent to ${draftEmail}`);
    const mail = await until('the invoice e-mail in the development mailbox', async () => {
      return (await backend.mailbox(draftEmail)).find((message) =>
        JSON.stringify(message).includes(`Invoice ${draft.invoice_number}`),
      );
    });
    assert.match(JSON.stringify(mail), /Total due: KES/);
    await page().locator('.k-page-header').getByText('Sent', { exact: true }).waitFor(WAIT);

    const stored = await api('GET', `/invoices/${draft._id}`);
    await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'], {
      origin: new URL(page().url()).origin,
    });
    await actions().getByRole('button', { name: 'Copy pay link' }).click();
    assert.equal(await notice('Copied'), 'Payment link copied to clipboard.');
    assert.equal(await page().evaluate(() => navigator.clipboard.readText()), stored.pay_url);

    const question = await confirmAction('Mark paid', 'Mark paid', 'Mark paid');
    assert.equal(
      question,
      `Mark ${draft.invoice_number} (${kes(10440)}) as paid? Use this when the customer paid outside Kovrin.`,
    );
    assert.equal(await notice('Done'), 'Marked as paid.');
    await page()
      .getByText(/^PAID \d{1,2} [A-Z][a-z]{2} \d{4}$/)
      .waitFor(WAIT);
    await page().locator('.k-page-header').getByText('Paid', { exact: true }).waitFor();
    await offered(['Print / Download']);
    const activity = await page()
      .locator('.invoice-activity__entry > span:first-child')
      .allInnerTexts();
    assert.equal(activity.length, 3);
    assert.match(activity[0], /^Marked as paid/);
    assert.equal(activity[1], `Sent to customer — ${draftEmail}`);
    assert.match(activity[2], /^Invoice created/);
    await shootPair(page(), 'invoice', () =>
      page()
        .getByText(/^PAID /)
        .waitFor(WAIT),
    );
  });

  it('voids a sent invoice and prints it as void', async () => {
    await openInvoice(sent);
    const question = await confirmAction('Void', 'Void invoice', 'Void');
    assert.equal(
      question,
      `Void invoice ${sent.invoice_number}? The payment link stops working and this can't be undone.`,
    );
    assert.equal(await notice('Done'), 'Invoice voided.');
    await page().locator('.k-page-header').getByText('Void', { exact: true }).waitFor(WAIT);
    assert.equal((await api('GET', `/invoices/${sent._id}`)).stored_status, 'void');

    const before = (await printed()).length;
    await actions().getByRole('button', { name: 'Print / Download' }).click();
    const html = await until('the printed invoice', async () => (await printed())[before]);
    assert.ok(
      html.includes(`<title>Invoice ${sent.invoice_number}</title>`),
      'titled by its number',
    );
    assert.ok(html.includes('<div class="void-mark">VOID</div>'), 'marked VOID');
    assert.ok(html.includes('badge-void'), 'its badge says void');
    assert.ok(!html.includes('Pay via'), 'nothing asks to pay a void invoice');
  });

  it('deletes a draft after asking, and goes back to the list without it', async () => {
    const spare = await createInvoice({
      customer: { name: 'Wambui Kariuki' },
      items: [{ description: 'Window display', quantity: 1, unit_price: 1500 }],
    });
    await openInvoice(spare);
    const question = await confirmAction('Delete draft', 'Delete draft', 'Delete');
    assert.equal(question, `Delete draft ${spare.invoice_number}? This can't be undone.`);
    await until('the list again', () => new URL(page().url()).pathname === '/tools/invoices');
    await row(draft.invoice_number).waitFor(WAIT);
    assert.equal(await row(spare.invoice_number).count(), 0);
    const gone = await requestJson(`${backend.apiBase}/invoices/${spare._id}`, {
      token: owner.token,
    });
    assert.equal(gone.status, 404);
  });

  it('shows and prints the store credit an invoice used', async () => {
    const { customers } = await api('GET', '/invoices/customers/search');
    const buyer = customers.find((customer) => customer.email);
    assert.ok(buyer, 'the demo shop has a customer with an e-mail address');
    await api('POST', `/buyers/${buyer._id}/store-credit/adjust`, {
      amount_cents: 30000,
      reason: 'Returned crates',
    });
    const credited = await createInvoice({
      buyer_id: buyer._id,
      customer: { name: buyer.name, email: buyer.email },
      items: [{ description: 'Crates of tomatoes', quantity: 4, unit_price: 1200 }],
      discount: 200,
      tax_rate: 16,
      apply_store_credit: true,
    });
    assert.ok(credited.credit_applied >= 300, JSON.stringify(credited));
    await openInvoice(credited);
    const lines = await totals();
    assert.deepEqual(lines, [
      ['Subtotal', kes(4800)],
      ['Discount', `−${kes(200)}`],
      ['VAT (16%)', kes(736)],
      ['Store credit', `−${kes(credited.credit_applied)}`],
      ['Total due', kes(credited.total)],
    ]);

    const before = (await printed()).length;
    await actions().getByRole('button', { name: 'Print / Download' }).click();
    const html = await until('the printed invoice', async () => (await printed())[before]);
    const text = html
      .slice(html.indexOf('<body>'))
      .replace(/<[^>]*>/g, ' ')
      .replaceAll('&nbsp;', ' ')
      .replace(/\s+/g, ' ');
    const money = (amount) => `Ksh ${AMOUNT.format(amount)}`;
    const printedTotals = /Subtotal .*?Total Ksh [\d,.]+/.exec(text)?.[0];
    assert.equal(
      printedTotals,
      `Subtotal ${money(4800)} Discount -${money(200)} VAT 16 % ${money(736)} ` +
        `Store credit -${money(credited.credit_applied)} Total ${money(credited.total)}`,
      text,
    );
  });

  it('says when the invoice cannot be loaded and loads it on "Try again"', async () => {
    const path = `**/api/v1/invoices/${draft._id}`;
    await page().route(path, (route) => route.abort('connectionrefused'));
    await page().goto(new URL(`/tools/invoices/${draft._id}`, page().url()).href);
    await page().getByText("Couldn't load the invoice").waitFor(WAIT);
    await page().unroute(path);
    await page().getByRole('button', { name: 'Try again' }).click();
    await page().getByRole('heading', { name: draft.invoice_number, level: 1 }).waitFor(WAIT);

    await page().goto(new URL('/tools/invoices/000000000000000000000000', page().url()).href);
    await page().getByText("Couldn't load the invoice").waitFor(WAIT);
    await page().getByText('Invoice not found').waitFor();
  });

  it('says when the list cannot be loaded, and keeps the rows when a later load fails', async () => {
    const path = '**/api/v1/invoices?*';
    await page().route(path, (route) => route.abort('connectionrefused'));
    await openList();
    await page().getByText("Couldn't load your invoices").waitFor(WAIT);
    await page().unroute(path);
    await page().getByRole('button', { name: 'Try again' }).click();
    await row(draft.invoice_number).waitFor(WAIT);

    await page().route(path, (route) => route.abort('connectionrefused'));
    await tab('Paid').click();
    await page()
      .getByText("Couldn't refresh the invoices. Showing the last ones loaded.")
      .waitFor(WAIT);
    await row(draft.invoice_number).waitFor();
    await page().unroute(path);
  });

  it('shows an invoice past its due date as overdue', async (t) => {
    const clock = await requestJson(`${backend.origin}/dev/clock`);
    if (clock.status !== 200) {
      t.skip(
        'this backend has no development clock (GET /dev/clock answered ' + clock.status + ')',
      );
      return;
    }
    const late = await createInvoice({
      customer: { name: 'Chebet Rotich', email: `chebet.${tag}@example.co.ke` },
      items: [{ description: 'Weekly vegetable supply', quantity: 1, unit_price: 2500 }],
      terms: 'net_7',
    });
    await api('POST', `/invoices/${late._id}/send`);
    // Nine days on: two days past due. Sessions age with the clock, so sign in again after.
    const moved = await requestJson(`${backend.origin}/dev/clock`, {
      method: 'POST',
      body: { advance_hours: 9 * 24 },
    });
    assert.equal(moved.status, 200, JSON.stringify(moved.body));
    await closePages([opened]);
    owner = await backend.signIn(DEMO_OWNER);
    opened = await openSignedIn(browser, backend, owner, {
      path: '/tools/invoices?status=overdue',
    });
    await dismissPayoutPrompt(page(), owner.seller);
    await row(late.invoice_number).waitFor(WAIT);
    assert.match(await row(late.invoice_number).innerText(), /Overdue · 2d/);
    await shootPair(page(), 'invoices-overdue', () => row(late.invoice_number).waitFor(WAIT));
    const { summary } = await api('GET', '/invoices?limit=1');
    const overdueCard = page().locator('.invoice-summary__card--alert');
    assert.match(
      await overdueCard.innerText(),
      new RegExp(`${summary.overdue_count} invoices? past due`),
    );

    await row(late.invoice_number).click();
    await page().locator('.k-page-header').getByText('Overdue · 2 days').waitFor(WAIT);
    // What can be done follows the stored state: an overdue invoice is a sent one.
    await offered(['Copy pay link', 'Resend', 'Remind', 'Mark paid', 'Void', 'Print / Download']);
    await actions().getByRole('button', { name: 'Remind' }).click();
    assert.equal(await notice('Done'), 'Reminder sent.');
  });
});
