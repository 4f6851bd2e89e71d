// Helpers for the frame's browser tests: a signed-in console on a fake backend.
/* global document, localStorage -- these callbacks run in the browser */
import assert from 'node:assert/strict';
import { URL } from 'node:url';
import { openConsole } from './browser.mjs';

export const OWNER = {
  _id: 'seller-1',
  store_name: 'Duka la Amina',
  first_name: 'Amina',
  last_name: 'Otieno',
  email: 'amina@duka.co.ke',
  slug: 'duka-la-amina',
  mpesa_phone: '0712345678',
};

/** A cashier who may sell and see customers, but not touch the catalogue. */
export const CASHIER = {
  first_name: 'Brian',
  last_name: 'Kamau',
  email: 'brian@duka.co.ke',
  permissions: ['manage_orders', 'view_customers'],
};

/**
 * The backend as far as a restored session and the frame's searches need it. `lists`
 * holds the answers of the list calls the palette makes; every request is recorded.
 */
export function frameBackend({ seller = OWNER, lists = {} } = {}) {
  const sent = [];
  const answer = ({ method, path, body }) => {
    sent.push({ method, path, body });
    switch (`${method} ${path}`) {
      case 'GET /sellers/me':
        return { status: 200, body: seller };
      case 'GET /sync/pull':
        return {
          status: 200,
          body: { changes: {}, server_time: 'T1', has_more: false, next_cursor: '' },
        };
      case 'GET /sync/stream':
        return { status: 200, contentType: 'text/event-stream', text: '' };
      case 'GET /products/me':
        return { status: 200, body: lists.products ?? { products: [] } };
      case 'GET /orders':
        return { status: 200, body: lists.orders ?? { orders: [] } };
      case 'GET /buyers':
        return { status: 200, body: lists.buyers ?? { buyers: [] } };
      default:
        return { status: 404, body: { error: 'Not found' } };
    }
  };
  const searches = () =>
    sent.filter(({ path }) => ['/products/me', '/orders', '/buyers'].includes(path));
  return { sent, answer, searches };
}

/**
 * A console page already signed in (the session is put in local storage before the page
 * starts, as a restart would find it), opened at `path`.
 */
export async function openSignedIn(
  browser,
  { path = '/', seller = OWNER, staff = null, backend = frameBackend({ seller }), ...size } = {},
) {
  const session = await openConsole(browser, { path: '/login', answer: backend.answer, ...size });
  await session.context.addInitScript(
    ({ sellerRecord, staffRecord }) => {
      localStorage.setItem('auth_token', 'tok');
      localStorage.setItem('seller_data', JSON.stringify(sellerRecord));
      if (staffRecord === null) localStorage.removeItem('staff_data');
      else localStorage.setItem('staff_data', JSON.stringify(staffRecord));
    },
    { sellerRecord: seller, staffRecord: staff },
  );
  await session.page.goto(new URL(path, session.page.url()).href);
  return { ...session, backend };
}

/**
 * Checks the window title. It follows the path a moment after the screen changes, so the
 * page gets a few seconds to reach it before the two are compared.
 */
export async function assertTitle(page, expected) {
  await page
    .waitForFunction((title) => document.title === title, expected, { timeout: 5000 })
    .catch(() => undefined);
  assert.equal(await page.title(), expected);
}
