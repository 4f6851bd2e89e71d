// What the till's browser tests share: the till's money text, which demo products a scan
// puts straight in the cart, a scanner's keystroke burst, and the till opened signed in
// with its catalogue pulled.
import assert from 'node:assert/strict';
import { DESKTOP, openSignedIn, readSyncKey, requestJson, until } from './live-backend.mjs';

/** The till's money text: "Ksh", a blank, en-KE digits, two decimals only with cents. */
export function tillMoney(shillings) {
  const cents = Math.round(shillings * 100) % 100 !== 0;
  const format = new Intl.NumberFormat('en-KE', {
    minimumFractionDigits: cents ? 2 : 0,
    maximumFractionDigits: cents ? 2 : 0,
  });
  return `Ksh ${format.format(shillings)}`;
}

/** A product the till offers: not a draft, archived or suspended. */
export const isSellable = (product) =>
  !['draft', 'archived', 'suspended'].includes(product.status ?? '');

const activeVariants = (product) =>
  (product.variants ?? []).filter((variant) => variant.is_active !== false);

/**
 * The first product a scan adds straight to the cart (sellable, an EAN-13, no active
 * variants, a price) that also passes `also`.
 */
export function scannableProduct(products, also = () => true) {
  return products.find(
    (product) =>
      isSellable(product) &&
      typeof product.barcode === 'string' &&
      /^\d{13}$/.test(product.barcode) &&
      activeVariants(product).length === 0 &&
      typeof product.price === 'number' &&
      also(product),
  );
}

/** The signed-in seller's products as the backend lists them. */
export async function demoProducts(backend, token) {
  const answer = await requestJson(`${backend.apiBase}/products/me?limit=500`, { token });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return Array.isArray(answer.body) ? answer.body : answer.body.products;
}

/** A scanner's burst: the code's characters a few milliseconds apart, then Enter. */
export async function scanBurst(page, code) {
  await page.keyboard.type(code, { delay: 5 });
  await page.keyboard.press('Enter');
}

/** Waits until the till's first pull from the backend has finished. */
export function firstPull(page) {
  return until('the first pull', async () => (await readSyncKey(page, 'meta'))?.lastPulledAt);
}

/** The till at /pos signed in as `session`, its catalogue pulled and the grid drawn. */
export async function openTill(browser, backend, session, size = DESKTOP) {
  const opened = await openSignedIn(browser, backend, session, { path: '/pos', ...size });
  await firstPull(opened.page);
  await opened.page.getByRole('list', { name: 'Products' }).getByRole('listitem').first().waitFor();
  return opened;
}

/** Closes the till's page, then `others` in order, and checks the page threw nothing. */
export async function closeTill(opened, ...others) {
  await opened?.context.close();
  for (const other of others) await other?.close();
  assert.deepEqual(opened?.errors ?? [], [], 'the page threw');
}
