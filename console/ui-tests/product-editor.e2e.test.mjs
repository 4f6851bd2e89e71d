// The product editor in Chromium against a real kovrin-backend with the demo shop: a
// demo product renamed and saved from the unsaved-changes bar; two options making four
// variants; stock at two locations adding up; a cleared compare-at price cleared on the
// backend; an offline edit queued in the outbox that reaches the backend once back online,
// while the fields that cannot travel offline stay unsaved. Each product a test changes
// it makes itself through the API, so the tests do not depend on one another.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { Buffer } from 'node:buffer';
import { URL } from 'node:url';
import { launchChromium } from './browser.mjs';
import {
  DEMO_OWNER,
  DESKTOP,
  closeAll,
  closePages,
  dismissPayoutPrompt,
  openSignedIn,
  shoot,
  startLiveBackend,
  until,
} from './live-backend.mjs';

// A 1 by 1 transparent PNG.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
);

describe('the product editor against the demo shop, in Chromium', () => {
  let browser;
  let backend;
  let session;
  let opened;

  const page = () => opened.page;
  const bar = () => page().getByRole('region', { name: 'Unsaved changes' });

  const stored = async (id) => {
    const answer = await backend.api('GET', `/products/${id}`, { token: session.token });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body.product ?? answer.body;
  };

  const newProduct = async (body) => {
    const answer = await backend.api('POST', '/products', { token: session.token, body });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    return answer.body.product ?? answer.body;
  };

  const openProduct = async (id, title) => {
    await page().goto(new URL(`/product/${id}`, page().url()).href);
    await until(
      'the loaded form',
      async () => (await page().getByLabel('Title', { exact: true }).inputValue()) === title,
    );
  };

  const saveFromBar = async () => {
    await bar().getByRole('button', { name: 'Save' }).click();
    await bar().waitFor({ state: 'detached' });
  };

  before(async () => {
    backend = await startLiveBackend({ demo: true });
    browser = await launchChromium();
    session = await backend.signIn(DEMO_OWNER);
    opened = await openSignedIn(browser, backend, session, { path: '/products', ...DESKTOP });
    await dismissPayoutPrompt(page(), session.seller);
  });

  after(async () => {
    try {
      await closePages([opened]);
    } finally {
      await closeAll(browser, backend);
    }
  });

  it('renames a demo product and saves it from the unsaved-changes bar', async () => {
    const list = await backend.api('GET', '/products/me?limit=50', { token: session.token });
    const demo = list.body.products.find((product) => (product.variants ?? []).length === 0);
    assert.ok(demo, 'the demo shop has a product without variants');
    await openProduct(demo._id, demo.title);
    assert.equal(await bar().count(), 0, 'a loaded form has nothing to save');

    await page().getByLabel('Title', { exact: true }).fill(`${demo.title} (large)`);
    await bar().waitFor();
    await shoot(page(), 'product-editor');
    await saveFromBar();
    const saved = await stored(demo._id);
    assert.equal(saved.title, `${demo.title} (large)`);
    assert.equal(saved.price, demo.price, 'the rest of the product is as it was');
    assert.equal(saved.stock, demo.stock);

    // A product with variants keeps every variant field the form does not show.
    const withVariants = list.body.products.find((product) => (product.variants ?? []).length > 1);
    assert.ok(withVariants, 'the demo shop has a product with variants');
    await openProduct(withVariants._id, withVariants.title);
    await page().getByLabel('Title', { exact: true }).fill(`${withVariants.title}!`);
    await saveFromBar();
    const resaved = await stored(withVariants._id);
    assert.deepEqual(resaved.variants, withVariants.variants);
    assert.equal(resaved.stock, withVariants.stock);
  });

  it('makes four variants from two options, named as the options give them', async () => {
    const product = await newProduct({ title: 'Kikoy wrap', price: 900, stock: 0 });
    await openProduct(product._id, 'Kikoy wrap');
    await page()
      .getByRole('switch', { name: /has options/ })
      .click();
    const addValues = async (name, values) => {
      await page().getByLabel('Option name').fill(name);
      await page().getByLabel('Option name').press('Enter');
      const field = page().getByLabel(`${name} values`);
      assert.equal(await field.getAttribute('placeholder'), `Add ${name.toLowerCase()}…`);
      for (const value of values) {
        await field.fill(value);
        await field.press('Enter');
      }
    };
    await addValues('Size', ['Small', 'Medium']);
    await addValues('Color', ['Green', 'Gray']);
    const rows = page().getByRole('table', { name: 'Variants' }).locator('tbody tr td:first-child');
    await until('four variant rows', async () => (await rows.count()) === 4);
    assert.deepEqual(await rows.allInnerTexts(), [
      'Small / Green',
      'Small / Gray',
      'Medium / Green',
      'Medium / Gray',
    ]);
    await page().getByLabel('Stock of Medium / Gray').fill('5');
    await page().getByLabel('Price of Small / Green').fill('');
    await saveFromBar();

    const saved = await stored(product._id);
    assert.deepEqual(
      saved.variants.map((variant) => [variant.name, variant.options, variant.price]),
      [
        ['Small / Green', { Size: 'Small', Color: 'Green' }, 900],
        ['Small / Gray', { Size: 'Small', Color: 'Gray' }, 900],
        ['Medium / Green', { Size: 'Medium', Color: 'Green' }, 900],
        ['Medium / Gray', { Size: 'Medium', Color: 'Gray' }, 900],
      ],
    );
    assert.equal(saved.stock, 5);

    // A save the backend refuses shows its reason and keeps the edits.
    await page().getByRole('textbox', { name: 'Barcode of Small / Green' }).fill('6161007700011');
    await page().getByRole('textbox', { name: 'Barcode of Small / Gray' }).fill('6161007700011');
    await bar().getByRole('button', { name: 'Save' }).click();
    await page()
      .getByRole('alert')
      .filter({ hasText: 'variants[1].barcode 6161007700011 repeats' })
      .waitFor();
    assert.equal(await bar().isVisible(), true);
    assert.equal((await stored(product._id)).variants[1].barcode, '');
  });

  it('saves the stock of two locations holding 3 and 4 as 7', async () => {
    const product = await newProduct({ title: 'Sisal basket', price: 1500, stock: 40 });
    await openProduct(product._id, 'Sisal basket');
    const locations = await backend.api('GET', '/sellers/me/locations', { token: session.token });
    const active = (locations.body.locations ?? locations.body).filter((entry) => entry.active);
    assert.ok(active.length >= 2, 'the demo shop has two active locations');

    const addBoth = async () => {
      for (const location of active.slice(0, 2)) {
        await page().getByRole('button', { name: 'Add location' }).click();
        const dialog = page().getByRole('dialog', { name: 'Add location' });
        await dialog.getByRole('button', { name: new RegExp(`^${location.name}`) }).click();
        await dialog.waitFor({ state: 'detached' });
      }
    };
    await addBoth();
    // Discard takes the added locations away again.
    await bar().getByRole('button', { name: 'Discard' }).click();
    await bar().waitFor({ state: 'detached' });
    await page().getByLabel('Available at Default').waitFor();
    assert.equal(
      await page().getByLabel(`Available at ${active[0].name}`, { exact: true }).count(),
      0,
    );
    await addBoth();
    await page().getByLabel(`Available at ${active[0].name}`, { exact: true }).fill('3');
    await page().getByLabel(`Available at ${active[1].name}`, { exact: true }).fill('4');
    await saveFromBar();

    const saved = await stored(product._id);
    assert.equal(saved.stock, 7);
    assert.deepEqual(
      saved.inventory_locations.map((entry) => [entry.location_id, entry.available]),
      [
        [active[0]._id, 3],
        [active[1]._id, 4],
      ],
    );
  });

  it('clears a removed compare-at price, cost, vendor and tags on the backend', async () => {
    const product = await newProduct({
      title: 'Leso cloth',
      price: 900,
      compare_at: 1200,
      cost_price: 400,
      brand_name: 'Pwani',
      tags: ['cotton'],
    });
    await openProduct(product._id, 'Leso cloth');
    await page().getByText('25% off').waitFor();
    await page().getByLabel('Compare-at price').fill('');
    await page().getByLabel('Cost per item').fill('');
    await page().getByLabel('Vendor').fill('');
    await page().getByRole('button', { name: 'Remove cotton' }).click();
    assert.equal(await page().getByText('25% off').count(), 0);
    await saveFromBar();

    const saved = await stored(product._id);
    for (const field of ['compare_at', 'cost_price', 'brand_name']) {
      assert.equal(saved[field], undefined, `${field} is cleared: ${JSON.stringify(saved)}`);
    }
    assert.deepEqual(saved.tags, []);
    assert.equal(saved.price, 900);
  });

  it('queues an offline edit that reaches the backend once back online', async () => {
    const product = await newProduct({ title: 'Maasai shuka', price: 700, brand_name: 'Narok' });
    await openProduct(product._id, 'Maasai shuka');
    const offline = page().getByRole('switch', { name: /Offline mode/ });
    await offline.click();

    await page().getByLabel('Title', { exact: true }).fill('Maasai shuka (red)');
    await page().getByLabel('Vendor').fill('Kajiado');
    await bar().getByRole('button', { name: 'Save' }).click();
    // The title went into the outbox; the vendor cannot travel offline and stays unsaved.
    await until('the queued edit', async () =>
      (await offline.getAttribute('aria-label')).includes('1 queued'),
    );
    await until('the save to end', () => bar().getByRole('button', { name: 'Save' }).isEnabled());
    assert.equal(await bar().isVisible(), true, 'the vendor is still unsaved');
    assert.equal((await stored(product._id)).title, 'Maasai shuka', 'nothing sent while offline');
    await page().getByLabel('Vendor').fill('Narok');
    await bar().waitFor({ state: 'detached' });

    await offline.click();
    await until(
      'the title on the backend',
      async () => (await stored(product._id)).title === 'Maasai shuka (red)',
    );
    assert.equal((await stored(product._id)).brand_name, 'Narok');
  });

  it('keeps an image whose upload met a network error and uploads it at the next save', async () => {
    const product = await newProduct({ title: 'Beaded bracelet', price: 350 });
    await openProduct(product._id, 'Beaded bracelet');
    await page().route('**/storage/upload**', (route) => route.abort('internetdisconnected'));
    try {
      await page()
        .getByLabel('Add images')
        .setInputFiles({ name: 'bracelet.png', mimeType: 'image/png', buffer: PIXEL });
      await page().getByLabel('Title', { exact: true }).fill('Beaded bracelet (blue)');
      await bar().getByRole('button', { name: 'Save' }).click();
      await until('the title saved', async () =>
        (await stored(product._id)).title.endsWith('(blue)'),
      );
      await until('the save to end', () => bar().getByRole('button', { name: 'Save' }).isEnabled());
      await page().getByText('Not uploaded yet').waitFor();
      assert.equal(await bar().isVisible(), true, 'the image is still to be saved');
      assert.deepEqual((await stored(product._id)).images ?? [], []);
    } finally {
      await page().unroute('**/storage/upload**');
    }
    await saveFromBar();
    const saved = await stored(product._id);
    assert.equal(saved.images.length, 1);
    assert.match(saved.images[0].url, /\/storage\/files\//);
    assert.deepEqual(saved.thumbnail, saved.images[0]);

    // Removing the last image clears the images and the thumbnail.
    await page().getByRole('button', { name: 'Remove image 1' }).click();
    await saveFromBar();
    const cleared = await stored(product._id);
    assert.deepEqual(cleared.images, []);
    assert.equal(cleared.thumbnail, undefined);
  });

  it('writes the chosen collections into the product, and clears the last one', async () => {
    const made = await backend.api('POST', '/collections', {
      token: session.token,
      body: { title: 'Coast weaves' },
    });
    assert.ok(made.status < 300, JSON.stringify(made.body));
    const collection = made.body.collection ?? made.body;
    const smart = await backend.api('POST', '/collections', {
      token: session.token,
      body: { title: 'Coast picks', type: 'smart' },
    });
    assert.ok(smart.status < 300, JSON.stringify(smart.body));
    const product = await newProduct({ title: 'Palm mat', price: 1200 });
    // The collection list loads as the screen opens.
    await openProduct(product._id, 'Palm mat');
    await page().getByLabel('Search collections').fill('coast');
    await page().getByRole('button', { name: 'Coast weaves', exact: true }).waitFor();
    // A smart collection picks its own products: it is not offered.
    assert.equal(await page().getByRole('button', { name: 'Coast picks', exact: true }).count(), 0);
    await page().getByRole('button', { name: 'Coast weaves', exact: true }).click();
    await saveFromBar();
    assert.deepEqual((await stored(product._id)).collection_ids, [collection._id]);

    await page().getByRole('button', { name: 'Remove Coast weaves' }).click();
    await saveFromBar();
    assert.deepEqual((await stored(product._id)).collection_ids, []);

    // A collection made in place is chosen at once.
    await page().getByLabel('Search collections').fill('Beach days');
    await page().getByRole('button', { name: 'Create "Beach days"' }).click();
    const dialog = page().getByRole('dialog', { name: 'Add collection' });
    assert.equal(await dialog.getByLabel('Title', { exact: true }).inputValue(), 'Beach days');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page().getByRole('button', { name: 'Remove Beach days' }).waitFor();
    await saveFromBar();
    const [madeId] = (await stored(product._id)).collection_ids;
    const madeHere = await backend.api('GET', `/collections/${madeId}`, { token: session.token });
    assert.equal(madeHere.body.title, 'Beach days', JSON.stringify(madeHere.body));
    assert.equal(madeHere.body.type, 'manual');
  });

  it('adds a product in the chosen collection from the add screen', async () => {
    const made = await backend.api('POST', '/collections', {
      token: session.token,
      body: { title: 'Market day' },
    });
    const collection = made.body.collection ?? made.body;
    await page().goto(new URL('/product/add', page().url()).href);
    await page().getByLabel('Price', { exact: true }).fill('1,250.50');
    await bar().getByRole('button', { name: 'Save' }).click();
    await page().getByText('Title is required').waitFor();

    await page().getByLabel('Title', { exact: true }).fill('Kiondo bag');
    await page().getByLabel('Search collections').fill('market');
    await page().getByRole('button', { name: 'Market day', exact: true }).click();
    await bar().getByRole('button', { name: 'Save' }).click();
    const done = page().getByRole('dialog', { name: 'Product created' });
    await done.waitFor();

    const list = await backend.api('GET', '/products/me?limit=200&search=kiondo', {
      token: session.token,
    });
    const saved = list.body.products.find((product) => product.title === 'Kiondo bag');
    assert.ok(saved, JSON.stringify(list.body));
    assert.equal(saved.price, 1250.5);
    assert.deepEqual(saved.collection_ids, [collection._id]);
    assert.equal(saved.sales_channels.length, 4);
    assert.equal(saved.compare_at, undefined);

    await done.getByRole('button', { name: 'Add Another Product' }).click();
    assert.equal(await page().getByLabel('Title', { exact: true }).inputValue(), '');
    assert.equal(await bar().count(), 0);
  });

  it('steps to the next and previous product, and deletes one after asking', async () => {
    const first = await newProduct({ title: 'Step one', price: 10 });
    const second = await newProduct({ title: 'Step two', price: 20 });
    // Newest first: "Step two" comes before "Step one".
    await openProduct(second._id, 'Step two');
    const next = page().getByRole('button', { name: 'Next product' });
    await until('the product order', () => next.isEnabled());
    await next.click();
    await until('the next product', async () => new URL(page().url()).pathname.endsWith(first._id));
    assert.equal(await page().getByLabel('Title', { exact: true }).inputValue(), 'Step one');
    await page().getByRole('button', { name: 'Previous product' }).click();
    await until('the previous product', async () =>
      new URL(page().url()).pathname.endsWith(second._id),
    );
    assert.equal(await page().getByLabel('Title', { exact: true }).inputValue(), 'Step two');

    await page().getByRole('button', { name: 'More actions' }).click();
    await page().getByRole('menuitem', { name: 'Delete product' }).click();
    const dialog = page().getByRole('alertdialog', { name: 'Delete product?' });
    await dialog
      .getByText('Are you sure you want to delete "Step two"? This cannot be undone.')
      .waitFor();
    await dialog.getByRole('button', { name: 'Delete', exact: true }).click();
    await until('the product gone', async () => {
      const answer = await backend.api('GET', `/products/${second._id}`, { token: session.token });
      return answer.status === 404;
    });
    await until(
      'the screen left',
      async () => !new URL(page().url()).pathname.endsWith(second._id),
    );
  });
});
