// The till in Chromium against a real kovrin-backend seeded with the demo shop: a
// keyboard-wedge scan (fast keystrokes ending in Enter) puts a product in the cart with
// its price, a second scan makes the quantity 2, a code typed by hand is not a scan, and
// the grid's search narrows the products as it is typed.
/* global document -- page.evaluate callbacks run in the browser */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  PHONE,
  requestJson,
  shoot,
  startLiveBackend,
  until,
} from './live-backend.mjs';
import {
  closeTill,
  demoProducts,
  isSellable,
  openTill,
  scanBurst,
  scannableProduct,
  tillMoney,
} from './till-support.mjs';

describe('the till against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let opened;
  let products;
  let token;
  let collection;

  const page = () => opened.page;
  const cartLines = () => page().getByRole('list', { name: 'Cart lines' }).getByRole('listitem');
  const gridCards = () => page().getByRole('list', { name: 'Products' }).getByRole('listitem');

  const scan = (code) => scanBurst(page(), code);

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    const session = await backend.signIn(DEMO_OWNER);
    token = session.token;
    // A collection of two products, made as the seller would before opening the till.
    const made = await requestJson(`${backend.apiBase}/collections`, {
      method: 'POST',
      token,
      body: { title: 'Breakfast' },
    });
    assert.ok(made.status < 300, JSON.stringify(made.body));
    const collectionId = made.body._id ?? made.body.collection?._id;
    const members = (await demoProducts(backend, token)).filter(isSellable).slice(2, 4);
    for (const member of members) {
      const put = await requestJson(`${backend.apiBase}/products/${member._id}`, {
        method: 'PUT',
        token,
        body: { collection_ids: [collectionId] },
      });
      assert.equal(put.status, 200, JSON.stringify(put.body));
    }
    collection = { id: collectionId, titles: members.map((member) => member.title) };
    products = await demoProducts(backend, session.token);
    opened = await openTill(browser, backend, session);
  });

  after(() => closeTill(opened, browser, backend));

  it('adds a scanned product with its price, and a second scan makes it two', async () => {
    const product = scannableProduct(products);
    assert.ok(product, 'the demo shop has a product with an EAN-13 and no variants');
    const price = tillMoney(product.price);

    await scan(product.barcode);
    await until('the scanned line', async () => (await cartLines().count()) === 1);
    const line = cartLines().first();
    assert.match(await line.innerText(), new RegExp(`${product.title}[\\s\\S]*${price} × 1`));
    // The toast names the product and its price.
    await page().getByText(price, { exact: true }).first().waitFor();

    await scan(product.barcode);
    await until('quantity 2', async () => (await line.innerText()).includes(`${price} × 2`));
    assert.equal(await cartLines().count(), 1, 'a second scan adds to the line');
    assert.match(
      await page()
        .getByRole('button', { name: /^CHARGE/ })
        .innerText(),
      /CHARGE/,
    );
    await shoot(page(), 'pos-till-scanned');

    // A person typing the same code slowly and pressing Enter is not a scanner.
    await page().keyboard.type(product.barcode, { delay: 90 });
    await page().keyboard.press('Enter');
    assert.match(await line.innerText(), new RegExp(`${price} × 2`));

    // An unknown code says so and adds nothing.
    await scan('0000000000000');
    await page().getByText('Unknown code').first().waitFor();
    assert.equal(await cartLines().count(), 1);
  });

  it('saves a new customer from the picker and puts it on the sale', async () => {
    await page().getByRole('button', { name: 'Walk-in customer' }).click();
    const picker = page().getByRole('dialog', { name: 'Customer' });
    await picker.getByRole('searchbox', { name: 'Search customers' }).fill('Njeri Wambui');
    await picker.getByRole('button', { name: 'New customer' }).click();
    assert.equal(await picker.getByLabel('First name').inputValue(), 'Njeri');
    assert.equal(await picker.getByLabel('Last name').inputValue(), 'Wambui');
    await picker.getByRole('button', { name: 'Save & attach to sale' }).click();
    await picker.getByText('A valid email is required').waitFor();

    await picker.getByLabel('Email').fill('Njeri.Wambui@Example.ke');
    await picker.getByRole('button', { name: 'Save & attach to sale' }).click();
    await picker.waitFor({ state: 'detached' });
    await page().getByRole('button', { name: 'Njeri Wambui' }).waitFor();
    const answer = await requestJson(`${backend.apiBase}/buyers?limit=200`, { token });
    const buyers = answer.body?.customers ?? answer.body?.buyers ?? [];
    assert.ok(
      buyers.some((buyer) => buyer.email === 'njeri.wambui@example.ke'),
      'the backend holds the new customer',
    );
  });

  it('narrows the grid as a search is typed', async () => {
    const before = await gridCards().count();
    const target = products.find(
      (entry) => isSellable(entry) && typeof entry.title === 'string' && entry.title.length > 3,
    );
    const wanted = target.title.toLowerCase();
    const expected = products.filter(
      (entry) =>
        isSellable(entry) &&
        [entry.title, entry.sku, entry.barcode].some(
          (field) => typeof field === 'string' && field.toLowerCase().includes(wanted),
        ),
    );
    await page().getByRole('searchbox', { name: 'Search name, SKU or barcode' }).fill(target.title);
    await until('the narrowed grid', async () => (await gridCards().count()) === expected.length);
    assert.ok(expected.length < before, `the search narrowed ${before} cards`);
    const shown = (await gridCards().allInnerTexts()).join('\n');
    for (const entry of expected) assert.ok(shown.includes(entry.title), entry.title);

    await page().getByRole('searchbox', { name: 'Search name, SKU or barcode' }).fill('zzz-none');
    await page().getByText('No products match your search').waitFor();
    await page().getByRole('searchbox', { name: 'Search name, SKU or barcode' }).fill('');
    await gridCards().first().waitFor();
  });

  it("shows only a collection's products when its chip is chosen", async () => {
    const all = await gridCards().count();
    await page().getByRole('button', { name: 'Breakfast' }).click();
    await until('the collection', async () => (await gridCards().count()) === 2);
    const shown = await gridCards().allInnerTexts();
    for (const title of collection.titles) {
      assert.ok(
        shown.some((text) => text.includes(title)),
        `${title} in ${shown.join(' | ')}`,
      );
    }
    await page().getByRole('button', { name: 'All', exact: true }).click();
    await until('every product again', async () => (await gridCards().count()) === all);
  });

  it('keeps every till control a finger wide, and looks right wide and narrow', async () => {
    const smallControls = () =>
      page().evaluate(() =>
        [...document.querySelectorAll('.pos-screen button, .pos-screen input')]
          .map((element) => ({ element, box: element.getBoundingClientRect() }))
          .filter(({ box }) => box.width > 0 && box.height > 0)
          .filter(({ box }) => box.width < 44 || box.height < 44)
          .map(
            ({ element, box }) => `${element.outerHTML.slice(0, 80)} ${box.width}x${box.height}`,
          ),
      );
    const tabs = [
      ['Sell', 'pos-till', () => gridCards().first().waitFor()],
      ['Orders', 'pos-till-orders', () => page().getByText('Sales today').waitFor()],
      ['Customers', 'pos-till-customers', () => page().getByText('Quick name').waitFor()],
    ];
    for (const size of [DESKTOP, PHONE]) {
      await page().setViewportSize(size);
      for (const [tab, name, ready] of tabs) {
        await page()
          .getByRole('navigation', { name: 'Till' })
          .getByRole('button', { name: tab })
          .click();
        await ready();
        assert.deepEqual(await smallControls(), [], `${tab} at ${size.width}x${size.height}`);
        await shoot(page(), name);
      }
    }
    await page()
      .getByRole('navigation', { name: 'Till' })
      .getByRole('button', { name: 'Sell' })
      .click();
    await page().getByRole('button', { name: 'View cart' }).click();
    await page()
      .getByRole('button', { name: /^CHARGE/ })
      .waitFor();
    await shoot(page(), 'pos-till-cart');
  });
});
