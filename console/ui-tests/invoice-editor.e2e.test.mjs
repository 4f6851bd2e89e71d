// The new-invoice editor in Chromium against a real kovrin-backend with the demo shop: a
// demo customer picked, one of their unbilled orders selected, a line added with VAT and
// a discount, the totals rows as the editor computes them, and "Save & send" landing on
// the invoice page with the invoice in the customer's development mailbox; pre-filling
// from the order screen's link; the e-mail rule of "Save & send" and "Save draft"; a send
// that fails leaving a draft; and a buyer typed on the invoice joining the customer list.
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
  shoot,
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';

const EDITOR = '/tools/invoices/new';
const AMOUNT = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});
const kes = (shillings) => `KES ${AMOUNT.format(shillings)}`;
const cents = (shillings) => Math.round(shillings * 100);

describe('the new-invoice editor against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let auth;
  let opened;
  /** A demo customer with an e-mail address and an unbilled order, and that order. */
  let customer;
  let order;

  const page = () => opened.page;
  const api = async (method, path, body) => {
    const answer = await backend.api(method, path, { token: auth.token, body });
    assert.ok(
      answer.status < 300,
      `${method} ${path}: ${answer.status} ${JSON.stringify(answer.body)}`,
    );
    return answer.body;
  };
  const unbilledOf = async (id) =>
    (await api('GET', `/invoices/customers/${id}/unbilled-orders`)).orders;

  /** A demo customer who owes for an order no invoice bills yet; one is made if none does. */
  async function customerWithUnbilledOrder() {
    const { customers } = await api('GET', '/invoices/customers/search');
    const candidates = customers.filter(
      (entry) => entry.email !== '' && !entry.tax_exempt && entry.store_credit_kes === 0,
    );
    for (const entry of candidates.filter((candidate) => candidate.outstanding_kes > 0)) {
      const [first] = await unbilledOf(entry._id);
      if (first !== undefined) return { customer: entry, order: first };
    }
    const chosen = candidates[0];
    assert.ok(chosen, 'the demo shop has a customer with an e-mail address');
    const made = await api('POST', '/orders/seller', {
      items: [{ product_id: 'custom_crate', title: 'Crate of tomatoes', price: 1160, quantity: 1 }],
      customer: { _id: chosen._id, name: chosen.name, email: chosen.email, phone: chosen.phone },
      payment_due_later: true,
    });
    const found = (await unbilledOf(chosen._id)).find((entry) => entry._id === made._id);
    assert.ok(
      found,
      `an unpaid order made for ${chosen.name} through POST /orders/seller is among their unbilled orders`,
    );
    return { customer: chosen, order: found };
  }

  async function openEditor(query = '') {
    await page().goto(new URL(`${EDITOR}${query}`, page().url()).href);
    await page().getByRole('heading', { name: 'New invoice', level: 1 }).waitFor();
  }

  const historyLength = () => page().evaluate(() => globalThis.history.length);
  const billTo = () => page().getByRole('region', { name: 'BILL TO' });
  const line = (n) => page().getByRole('group', { name: `Line ${n}` });
  const banner = () => page().getByRole('alert').filter({ hasText: /\S/ });
  const orderBox = () => page().getByRole('checkbox', { name: new RegExp(order.order_number) });
  /** The totals rows as label → value, inputs left out. */
  const totalsRows = async () => {
    const rows = page().locator('.invoice-editor__total-row');
    const shown = {};
    for (let index = 0; index < (await rows.count()); index += 1) {
      const [label, value] = await Promise.all([
        rows.nth(index).locator('dt').innerText(),
        rows.nth(index).locator('dd').innerText(),
      ]);
      shown[label.trim()] = value.trim();
    }
    return shown;
  };

  /** Waits for the editor to give way to the saved invoice's page; resolves with its id. */
  async function savedInvoiceId() {
    let path;
    try {
      path = await until('the invoice page', async () => {
        const { pathname } = new URL(page().url());
        return /^\/tools\/invoices\/[^/]+$/.test(pathname) && pathname !== EDITOR
          ? pathname
          : undefined;
      });
    } catch (error) {
      const shown = await page().getByRole('alert').allInnerTexts();
      throw new Error(`${error.message} at ${page().url()}, alerts: ${JSON.stringify(shown)}`, {
        cause: error,
      });
    }
    return path.split('/').pop();
  }

  async function pickCustomer(name) {
    await billTo().getByRole('button', { name: 'Pick from customers' }).click();
    const picker = page().getByRole('dialog', { name: 'Pick a customer' });
    await picker.getByRole('list', { name: 'Customers' }).waitFor();
    await picker.getByRole('searchbox').pressSequentially(name);
    // The rows of the first, empty search give way to those matching the name.
    await until(`the customers matching ${name}`, async () => {
      const rows = await picker.getByRole('listitem').allInnerTexts();
      return rows.length > 0 && rows.every((row) => row.includes(name));
    });
    await picker.getByRole('listitem').filter({ hasText: name }).getByRole('button').click();
    await picker.waitFor({ state: 'detached' });
    await billTo().getByText('From your customers').waitFor();
  }

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    auth = await backend.signIn(DEMO_OWNER);
    ({ customer, order } = await customerWithUnbilledOrder());
    opened = await openSignedIn(browser, backend, auth, { path: EDITOR });
    await dismissPayoutPrompt(page(), auth.seller);
  });

  after(async () => {
    try {
      await closePages([opened]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it("pre-fills the customer and the order from the order screen's link", async () => {
    await openEditor(`?prefill_buyer=${customer._id}&prefill_order=${order._id}`);
    await until(
      'the pre-picked customer',
      async () =>
        (await billTo().getByLabel('Customer or business name').inputValue()) === customer.name,
    );
    await until('the pre-selected order', () => orderBox().isChecked());
    assert.equal(await billTo().getByLabel('Email address').inputValue(), customer.email);
    assert.equal((await totalsRows())['Order subtotal (VAT incl.)'], kes(order.total));
    // The narrow frame mounts the screen afresh, which pre-fills it again.
    await shootPair(page(), 'invoice-editor', async () => {
      const frame = page().viewportSize().width < 1024 ? 'narrow' : 'wide';
      await page().locator(`.app-frame--${frame}`).waitFor();
      await until('the pre-selected order', () => orderBox().isChecked());
    });
  });

  it('bills an unbilled order and a line with VAT and a discount, then sends it', async () => {
    await openEditor();
    const searchesBefore = opened.apiRequests.filter((request) =>
      request.path.startsWith('/invoices/customers/search'),
    ).length;
    await pickCustomer(customer.name);
    // Opening searched at once; typing the name searched again after a pause, not per key.
    const searches = opened.apiRequests
      .filter((request) => request.path.startsWith('/invoices/customers/search'))
      .slice(searchesBefore);
    assert.equal(searches[0].path, '/invoices/customers/search');
    assert.ok(
      searches.length < 1 + customer.name.length,
      `searched ${searches.length} times for ${customer.name.length} keys`,
    );
    assert.equal(
      new URL(searches.at(-1).path, 'http://x').searchParams.get('q'),
      customer.name,
      JSON.stringify(searches),
    );

    const unbilledTitle = page().getByRole('heading', { name: /^UNBILLED ORDERS \(\d+\)$/ });
    await unbilledTitle.waitFor();
    await orderBox().click();
    await page().getByRole('button', { name: 'Consolidate', exact: true }).waitFor();

    await line(1).getByLabel('Item').fill('Delivery to site');
    await line(1).getByLabel('Qty').fill('2');
    await line(1).getByLabel('Rate').fill('1250');
    await line(1).locator('.invoice-editor__amount').filter({ hasText: '2,500' }).waitFor();
    await page().getByRole('button', { name: 'Add line' }).click();
    // A second line left without a rate bills nothing and is not sent.
    await line(2).getByLabel('Item').fill('Free sample');
    // Nor does one whose quantity was cleared: the screen shows it adds nothing.
    await page().getByRole('button', { name: 'Add line' }).click();
    await line(3).getByLabel('Item').fill('Call-out fee');
    await line(3).getByLabel('Qty').fill('');
    await line(3).getByLabel('Rate').fill('300');
    assert.equal(await line(3).locator('.invoice-editor__amount').innerText(), '—');
    await page().getByLabel('Discount', { exact: true }).fill('500');
    await page().getByLabel('VAT %', { exact: true }).fill('16');
    await page().getByRole('button', { name: 'Net 14' }).click();

    // (2,500 − 500) × 16 % = 320 on the items; the order keeps the VAT it already holds.
    const due = (cents(order.total) + 250_000 - 50_000 + 32_000) / 100;
    const expected = {
      'Order subtotal (VAT incl.)': kes(order.total),
      'Additional items': kes(2500),
      'VAT amount (additional items)': kes(320),
      'Total due': kes(due),
      ...(order.tax > 0 ? { 'VAT already collected (on orders)': kes(order.tax) } : {}),
    };
    await until('the totals rows', async () => {
      const shown = await totalsRows();
      return Object.entries(expected).every(([label, value]) => shown[label] === value);
    });
    // The whole filled-in document, at the same width so the frame keeps the screen.
    await shoot(page(), 'invoice-editor-filled', { fullPage: true });
    const entriesBefore = await historyLength();
    await page().getByRole('button', { name: 'Save & send' }).click();
    const id = await savedInvoiceId();
    const invoice = await api('GET', `/invoices/${id}`);
    assert.equal(invoice.stored_status, 'sent');
    assert.equal(invoice.total, due);
    assert.equal(invoice.tax_amount, 320);
    assert.equal(invoice.terms, 'net_14');
    assert.deepEqual(invoice.linked_order_ids, [order._id]);
    assert.deepEqual(
      invoice.items
        .filter((item) => !item.from_orders)
        .map((item) => [item.description, item.quantity]),
      [['Delivery to site', 2]],
    );
    const mail = await until(`the invoice mail to ${customer.email}`, async () =>
      (await backend.mailbox(customer.email)).find((message) =>
        message.subject.includes(invoice.invoice_number),
      ),
    );
    assert.ok(mail.body.includes(`Total due: ${kes(due)}`), mail.body);

    // The invoice page took the editor's place in the history: "back" cannot reopen the
    // editor with the sent invoice still in it.
    assert.equal(await historyLength(), entriesBefore);
  });

  it('asks for an e-mail before sending, and saves a draft without one', async () => {
    await openEditor();
    const name = `Kamau Hardware ${randomBytes(3).toString('hex')}`;
    await billTo().getByLabel('Customer or business name').fill(name);
    await line(1).getByLabel('Item').fill('Roof repairs');
    await line(1).getByLabel('Rate').fill('800');

    await page().getByRole('button', { name: 'Save & send' }).click();
    await banner().filter({ hasText: "Enter the customer's email to send the invoice." }).waitFor();
    assert.equal(new URL(page().url()).pathname, EDITOR);
    await page().getByRole('button', { name: 'Dismiss' }).click();
    await banner().waitFor({ state: 'detached' });

    await page().getByRole('button', { name: 'Save draft' }).click();
    const invoice = await api('GET', `/invoices/${await savedInvoiceId()}`);
    assert.equal(invoice.stored_status, 'draft');
    assert.equal(invoice.customer.name, name);
    assert.equal(invoice.customer.email, '');
    assert.equal(invoice.total, 800);
  });

  it('keeps an invoice whose sending failed as a draft and says so', async () => {
    await openEditor();
    const email = `otieno.${randomBytes(3).toString('hex')}@example.test`;
    await billTo().getByLabel('Customer or business name').fill('Otieno Builders');
    await billTo().getByLabel('Email address').fill(email);
    await line(1).getByLabel('Item').fill('Site survey');
    await line(1).getByLabel('Rate').fill('4500');
    // The mail service is down: the send route answers with an error of its own.
    await page().route('**/invoices/*/send', (route) =>
      route.fulfill({
        status: 503,
        contentType: 'application/json',
        body: JSON.stringify({ error: 'The mail service is not answering.' }),
      }),
    );
    try {
      await page().getByRole('button', { name: 'Save & send' }).click();
      const id = await savedInvoiceId();
      await page().getByText('Saved as draft', { exact: true }).waitFor();
      await page().getByText('The mail service is not answering.', { exact: true }).waitFor();
      assert.equal((await api('GET', `/invoices/${id}`)).stored_status, 'draft');
      assert.deepEqual(await backend.mailbox(email), []);
    } finally {
      await page().unroute('**/invoices/*/send');
    }
  });

  it("applies a tax-exempt customer's store credit without taking the total below 0", async () => {
    const tag = randomBytes(3).toString('hex');
    const made = await api('POST', '/buyers', {
      first_name: 'Nafula',
      last_name: `Exempt ${tag}`,
      email: `nafula.${tag}@example.test`,
      tax_exempt: true,
    });
    const buyer = made.customer ?? made.buyer ?? made;
    await api('POST', `/buyers/${buyer._id}/store-credit/adjust`, {
      amount_cents: 50_000,
      reason: 'Returned goods',
    });

    await openEditor();
    await pickCustomer(`Nafula Exempt ${tag}`);
    await billTo().getByText('Tax exempt').waitFor();
    assert.ok(await page().getByLabel('VAT %', { exact: true }).isDisabled());
    await line(1).getByLabel('Item').fill('Consultation');
    await line(1).getByLabel('Rate').fill('300');
    const credit = page().getByRole('checkbox', { name: /^Apply store credit/ });
    // Only as much credit as is owed is on offer.
    await page()
      .getByText(`(${kes(300)} available)`)
      .waitFor();
    await credit.click();
    await until('the credit applied', async () => {
      const shown = await totalsRows();
      return shown['Total due'] === kes(0) && Object.values(shown).includes(`−${kes(300)}`);
    });
    assert.equal((await totalsRows())['VAT amount (additional items)'], undefined);

    await page().getByRole('button', { name: 'Save draft' }).click();
    const invoice = await api('GET', `/invoices/${await savedInvoiceId()}`);
    assert.equal(invoice.credit_applied, 300);
    assert.equal(invoice.tax_amount, 0);
    assert.equal(invoice.total, 0);
    const { customers } = await api(
      'GET',
      `/invoices/customers/search?q=${encodeURIComponent(`nafula.${tag}`)}`,
    );
    assert.equal(customers[0].store_credit_kes, 200);
  });

  it('adds a buyer typed on the invoice to the customer list on save', async () => {
    await openEditor();
    const tag = randomBytes(3).toString('hex');
    const email = `wafula.${tag}@example.test`;
    // The picker finds nobody by that name and says the details can be typed instead.
    await billTo().getByRole('button', { name: 'Pick from customers' }).click();
    const picker = page().getByRole('dialog', { name: 'Pick a customer' });
    await picker.getByRole('searchbox').fill(`Wafula ${tag}`);
    await picker.getByText('No customers match your search.').waitFor();
    await picker
      .getByText(
        "Close and type new customer details on the invoice — we'll add them to your customer list on save.",
      )
      .waitFor();
    await picker.getByRole('button', { name: 'Close' }).click();
    await picker.waitFor({ state: 'detached' });

    const typeBuyer = async () => {
      await billTo().getByLabel('Customer or business name').fill(`Wafula ${tag} Stores`);
      await billTo().getByLabel('Email address').fill(email);
      await billTo().getByLabel('Phone (optional)').fill('0722 555 019');
      await billTo().getByLabel('KRA PIN (optional)').fill('p051234567x');
      await line(1).getByLabel('Item').fill('Shelving');
      await line(1).getByLabel('Rate').fill('12000');
    };
    const listed = async () => {
      const { buyers } = await api('GET', `/buyers?search=${encodeURIComponent(email)}`);
      return buyers.filter((buyer) => buyer.email === email);
    };
    await typeBuyer();
    assert.equal(await billTo().getByLabel('KRA PIN (optional)').inputValue(), 'P051234567X');
    await page().getByRole('button', { name: 'Save draft' }).click();
    await savedInvoiceId();

    const added = await listed();
    assert.equal(added.length, 1, `one customer ${email} in the list: ${JSON.stringify(added)}`);
    assert.match(`${added[0].first_name} ${added[0].last_name}`, new RegExp(`Wafula ${tag}`));
    assert.equal(added[0].kra_pin, 'P051234567X');
    assert.match(String(added[0].phone).replace(/\D/g, ''), /722555019$/);

    // Billing the same buyer again finds them on the list rather than adding them twice.
    await openEditor();
    await typeBuyer();
    await page().getByRole('button', { name: 'Save draft' }).click();
    await savedInvoiceId();
    assert.equal((await listed()).length, 1);
  });
});
