// The drafts screen in Chromium against a real kovrin-backend seeded with the demo shop:
// drafts saved through the API are listed with their count and figures, searched, opened
// in the create-order screen and deleted; a draft gone from the backend leaves the list
// when the screen regains focus; a delete that cannot reach the backend brings the row
// back with an alert.
/* global Event, window -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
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
  shootPair,
  startLiveBackend,
  until,
} from './live-backend.mjs';

const KES = new Intl.NumberFormat('en-KE', {
  style: 'currency',
  currency: 'KES',
  minimumFractionDigits: 2,
});
// Rows show whole amounts without decimals.
const ROW_KES = new Intl.NumberFormat('en-KE', {
  style: 'currency',
  currency: 'KES',
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});
// Chromium and Node may put different blanks between the currency and the number.
const flat = (text) => text.replace(/\s+/g, ' ').trim();

describe('the drafts screen against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let token;
  let opened;

  const page = () => opened.page;
  const list = () => page().getByRole('list', { name: 'Drafts' });
  const rows = () => list().getByRole('listitem');
  const pill = () => page().locator('.drafts-total');
  const figures = async () => {
    const texts = await page().locator('.drafts-figures .k-screen-figure').allInnerTexts();
    return Object.fromEntries(texts.map((text) => text.split('\n').map((part) => flat(part))));
  };
  const shownNumbers = async () =>
    (await rows().allInnerTexts()).map((text) => /#\d+/.exec(text)?.[0]).sort();

  /** A draft saved as the create-order screen saves one. */
  async function saveDraft({ customer, title, price, quantity }) {
    const answer = await backend.api('POST', '/orders/seller', {
      token,
      body: {
        status: 'draft',
        items: [
          {
            product_id: `custom_${Date.now()}`,
            title,
            variant_name: '',
            image: '',
            price,
            quantity,
            discount: 0,
            taxable: false,
            physical: true,
          },
        ],
        customer,
        shipping_address: { address: '', city: '', country: '' },
        notes: '',
        tags: [],
        currency: 'KES',
        tax_id: '',
        discount: { type: 'amount', value: 0, amount: 0 },
        shipping: { amount: 0 },
      },
    });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    return answer.body.order;
  }

  async function removeThroughApi(draft) {
    const answer = await backend.api('DELETE', `/orders/${draft._id}`, { token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
  }

  /** What the browser does when the seller comes back to the window. */
  const regainFocus = () => page().evaluate(() => window.dispatchEvent(new Event('focus')));

  /** Regains focus and waits for the first page that focus asks for. */
  const reloadOnFocus = async () => {
    const seen = opened.apiResponses.length;
    await regainFocus();
    await until('the drafts read again', async () =>
      opened.apiResponses
        .slice(seen)
        .some((answer) => answer.path.includes('status=draft') && answer.status === 200),
    );
  };

  const askToDelete = async (number) => {
    await page()
      .getByRole('button', { name: `Delete ${number}` })
      .click();
    const dialog = page().getByRole('alertdialog', { name: 'Delete draft?' });
    await dialog.getByText(`${number} will be permanently removed.`).waitFor();
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    // The test counts drafts from nothing, whatever the demo seed holds.
    const existing = await backend.api('GET', '/orders?status=draft&limit=200', { token });
    for (const draft of existing.body.orders) await removeThroughApi(draft);
    opened = await openSignedIn(browser, backend, session, { path: '/drafts', ...DESKTOP });
    await dismissPayoutPrompt(page(), session.seller);
  });

  after(async () => {
    try {
      await closePages([opened]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  let amina;
  let baraka;

  it('lists drafts saved meanwhile when the window regains focus, with the figures', async () => {
    await page().getByRole('heading', { name: 'Drafts', level: 1 }).waitFor();
    await page().getByText('No draft orders').waitFor();
    await page()
      .getByText(
        'Create orders on behalf of your customers. Draft orders can be saved for later and sent as invoices for payment.',
      )
      .waitFor();

    amina = await saveDraft({
      customer: { name: 'Amina Wanjiru', email: 'amina.wanjiru@example.test', phone: '' },
      title: 'Custom engraving',
      price: 1250.5,
      quantity: 2,
    });
    baraka = await saveDraft({
      customer: { name: '', email: '', phone: '' },
      title: 'Gift hamper',
      price: 999,
      quantity: 1,
    });
    await regainFocus();
    await until('both drafts', async () => (await rows().count()) === 2);
    assert.equal(await pill().innerText(), '2');
    assert.deepEqual(await shownNumbers(), [amina.order_number, baraka.order_number].sort());

    const aminaRow = rows().filter({ hasText: amina.order_number });
    const text = flat(await aminaRow.innerText());
    for (const part of [
      'AW',
      'Amina Wanjiru',
      'amina.wanjiru@example.test',
      'Custom engraving +1',
      'Draft',
      flat(ROW_KES.format(amina.total)),
      '2 items',
      'Today',
    ]) {
      assert.ok(text.includes(part), `the row shows ${part}: ${text}`);
    }
    const barakaText = flat(await rows().filter({ hasText: baraka.order_number }).innerText());
    assert.match(barakaText, /No customer/);
    assert.match(barakaText, /Gift hamper/);
    assert.match(barakaText, /1 item/);

    const shown = await figures();
    assert.equal(shown['Open drafts'], '2');
    assert.equal(shown['Total value'], flat(KES.format(amina.total + baraka.total)));
    assert.match(shown['Last updated'], /^Today /);
  });

  it('narrows the loaded drafts with the search, and says when nothing matches', async () => {
    const search = page().getByRole('searchbox', { name: 'Search drafts' });
    await search.fill('  WANJIRU ');
    await until('one match', async () => (await rows().count()) === 1);
    assert.deepEqual(await shownNumbers(), [amina.order_number]);
    await search.fill('hamper');
    await until('the other match', async () => (await shownNumbers())[0] === baraka.order_number);
    await search.fill('nyama choma');
    await page()
      .getByText(
        'Nothing matched “nyama choma”. Try a different order number, customer, or product.',
      )
      .waitFor();
    await search.fill('');
    await until('both again', async () => (await rows().count()) === 2);
    // A local filter: nothing was sent with the search text.
    assert.equal(
      opened.apiRequests.filter((request) => request.path.includes('search=')).length,
      0,
    );

    await shootPair(page(), 'drafts', async () => {
      await rows().first().waitFor();
      if (page().viewportSize().width === PHONE.width) {
        await list().getByRole('button', { name: 'Edit' }).first().waitFor();
      } else {
        await page().locator('.drafts-figures').waitFor();
      }
    });
  });

  it('opens a draft in the create-order screen, by tapping it or with "Edit"', async () => {
    await rows().filter({ hasText: amina.order_number }).locator('.order-summary__items').click();
    await until('the create-order screen', async () => {
      const url = new URL(page().url());
      return url.pathname === '/create-order' && url.searchParams.get('draft_id') === amina._id;
    });
    await page().goBack();
    await rows().first().waitFor();

    await page().setViewportSize(PHONE);
    await rows()
      .filter({ hasText: baraka.order_number })
      .getByRole('button', { name: 'Edit' })
      .click();
    await until('the draft opened from its card', async () => {
      const url = new URL(page().url());
      return url.pathname === '/create-order' && url.searchParams.get('draft_id') === baraka._id;
    });
    await page().setViewportSize(DESKTOP);
    await page().goBack();
    await until('both drafts back', async () => (await rows().count()) === 2);
  });

  it('deletes drafts at once, down to the empty state', async () => {
    await askToDelete(baraka.order_number);
    await until('one draft left', async () => (await rows().count()) === 1);
    assert.equal(await pill().innerText(), '1');
    assert.deepEqual(await shownNumbers(), [amina.order_number]);

    // Held at the network: the empty state must not wait for the backend's answer.
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    const path = `**/api/v1/orders/${amina._id}`;
    await page().route(path, async (route) => {
      if (route.request().method() !== 'DELETE') return route.fallback();
      await held;
      return route.fallback();
    });
    await askToDelete(amina.order_number);
    await page().getByText('No draft orders').waitFor();
    assert.equal(await pill().innerText(), '0');
    release();
    await until('the backend deleted it', async () => {
      const answer = await backend.api('GET', '/orders?status=draft', { token });
      return answer.body.total === 0;
    });
    await page().unroute(path);
    await reloadOnFocus();
    await page().getByText('No draft orders').waitFor();
  });

  it('drops a draft deleted elsewhere when the window regains focus', async () => {
    const kept = await saveDraft({
      customer: { name: 'Chebet Korir', email: '', phone: '' },
      title: 'Sukuma wiki bunch',
      price: 30,
      quantity: 3,
    });
    const gone = await saveDraft({
      customer: { name: 'Otieno Ouma', email: '', phone: '' },
      title: 'Maize flour 2 kg',
      price: 210,
      quantity: 1,
    });
    await regainFocus();
    await until('both new drafts', async () => (await rows().count()) === 2);
    // Completed on another screen, which deletes the draft it came from.
    await removeThroughApi(gone);
    await regainFocus();
    await until('the completed draft gone', async () => (await rows().count()) === 1);
    assert.deepEqual(await shownNumbers(), [kept.order_number]);
    assert.equal(await pill().innerText(), '1');

    // The same, deleted elsewhere while the screen still shows it: the delete finds it gone.
    const twice = await saveDraft({
      customer: { name: 'Njeri Mwangi', email: '', phone: '' },
      title: 'Avocado tray',
      price: 400,
      quantity: 1,
    });
    await regainFocus();
    await until('the third draft', async () => (await rows().count()) === 2);
    await removeThroughApi(twice);
    const refused = page().waitForResponse(
      (answer) => answer.request().method() === 'DELETE' && answer.status() === 404,
    );
    await askToDelete(twice.order_number);
    await refused;
    // Past the answer and one more read of the list, an alert would be up by now.
    await reloadOnFocus();
    assert.equal(await rows().count(), 1);
    assert.equal(await page().getByRole('alertdialog', { name: 'Error' }).count(), 0);
    assert.equal(await pill().innerText(), '1');
  });

  it('brings a draft back with an alert when its delete cannot reach the backend', async () => {
    const [number] = await shownNumbers();
    const path = '**/api/v1/orders/*';
    await page().route(path, (route) =>
      route.request().method() === 'DELETE' ? route.abort('connectionrefused') : route.fallback(),
    );
    await askToDelete(number);
    const alert = page().getByRole('alertdialog', { name: 'Error' });
    await alert.getByText('Could not delete draft. Try again.').waitFor();
    assert.equal(await pill().innerText(), '1');
    await alert.getByRole('button', { name: 'OK' }).click();
    await alert.waitFor({ state: 'detached' });
    // The alert hid the list from assistive technology; it is back now, with the row.
    assert.deepEqual(await shownNumbers(), [number]);
    await page().unroute(path);

    const answer = await backend.api('GET', '/orders?status=draft', { token });
    assert.equal(answer.body.total, 1, 'the backend still has it');
  });

  it('offers a retry when the first page cannot be loaded', async () => {
    const [number] = await shownNumbers();
    const lists = (route) =>
      route.request().method() === 'GET' && route.request().url().includes('status=draft');
    const path = '**/api/v1/orders?*';
    await page().route(path, (route) =>
      lists(route) ? route.abort('connectionrefused') : route.fallback(),
    );
    await page().reload();
    await page().getByText('Unable to load drafts').waitFor();
    await page().getByText('Check your connection and try again.').waitFor();
    await page().unroute(path);
    await page().getByRole('button', { name: 'Try again' }).click();
    await until('the draft after the retry', async () => (await shownNumbers())[0] === number);
    assert.equal(await pill().innerText(), '1');
  });
});
