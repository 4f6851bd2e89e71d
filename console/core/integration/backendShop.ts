/**
 * A shop set up on the running backend over plain HTTP, the way another device or the
 * back office would: none of it goes through the console under test, so the console
 * starts with nothing but what it pulls.
 */
import { isRecord, type JsonObject } from '../json';
import { latestCode, testFetch, type BackendServer } from './backendProcess';

export const SELLER_PASSWORD = 'Till-pass-2026!';

export interface Shop {
  email: string;
  token: string;
  sellerId: string;
}

/** Sends one JSON request and insists on a 2xx answer; gives the parsed body. */
export async function call(
  server: BackendServer,
  method: string,
  path: string,
  body?: unknown,
  token?: string,
): Promise<JsonObject> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  const response = await testFetch(`${server.apiBaseUrl}${path}`, {
    method,
    headers,
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path} answered ${response.status}: ${text}`);
  const parsed: unknown = JSON.parse(text);
  if (!isRecord(parsed)) throw new Error(`${method} ${path} answered with no object: ${text}`);
  return parsed;
}

function idOf(record: unknown, what: string): string {
  const id = isRecord(record) ? record._id : undefined;
  if (typeof id !== 'string' || id === '') throw new Error(`${what} has no _id`);
  return id;
}

let shops = 0;

/** Registers a new store owner as the registration wizard does (e-mailed code first). */
export async function openShop(server: BackendServer, name: string): Promise<Shop> {
  shops += 1;
  const email = `${name}.${shops}.${Date.now().toString(36)}@example.co.ke`;
  await call(server, 'POST', '/auth/send-verification-code', { email });
  await call(server, 'POST', '/auth/verify-email', {
    email,
    code: await latestCode(server, email),
  });
  const registered = await call(server, 'POST', '/auth/register', {
    email,
    password: SELLER_PASSWORD,
    first_name: 'Wanjiku',
    last_name: 'Kamau',
    store_name: 'Mama Mboga Fresh',
    country: 'Kenya',
    category: 'food',
    sales_channels: ['inperson'],
    experience_level: 'selling',
  });
  const token = registered.token;
  if (typeof token !== 'string' || token === '') throw new Error('registration gave no token');
  return { email, token, sellerId: idOf(registered.seller, 'the registered seller') };
}

export async function addProduct(
  server: BackendServer,
  shop: Shop,
  product: { title: string; price: number },
): Promise<string> {
  const created = await call(
    server,
    'POST',
    '/products',
    { ...product, status: 'active' },
    shop.token,
  );
  return idOf(isRecord(created.product) ? created.product : created, 'the created product');
}

export async function addCustomer(
  server: BackendServer,
  shop: Shop,
  customer: { first_name: string; last_name: string; email: string },
): Promise<string> {
  const created = await call(server, 'POST', '/buyers', customer, shop.token);
  return idOf(created.customer ?? created, 'the created customer');
}

/** A cash sale rung up on a till that was online: the backend records it directly. */
export async function sellAtTill(
  server: BackendServer,
  shop: Shop,
  productId: string,
  quantity: number,
): Promise<string> {
  const sale = await call(
    server,
    'POST',
    '/sellers/me/pos/sale',
    { items: [{ product_id: productId, quantity }], payment_method: 'cash' },
    shop.token,
  );
  return idOf(sale.order, 'the recorded sale');
}

/** The store's orders as the backend lists them. */
export async function listOrders(server: BackendServer, shop: Shop): Promise<JsonObject[]> {
  const answer = await call(server, 'GET', '/orders', undefined, shop.token);
  const orders = answer.orders ?? answer.data;
  if (!Array.isArray(orders))
    throw new Error(`GET /orders gave no list: ${JSON.stringify(answer)}`);
  return orders.filter(isRecord);
}

/** Resolves once the backend refuses the token as expired (checked every 100 ms). */
export async function untilTokenRefused(server: BackendServer, token: string): Promise<void> {
  for (let attempt = 0; attempt < 200; attempt += 1) {
    const response = await testFetch(`${server.apiBaseUrl}/sellers/me`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    await response.text();
    if (response.status === 401) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('the backend still takes the token after 20 s');
}
