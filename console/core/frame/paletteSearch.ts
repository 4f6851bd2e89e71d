/**
 * The backend searches behind the command palette and the phone's search window:
 * products, orders and customers, each cut to a few results that open the record.
 */
import { isRecord, type JsonObject } from '../json';
import { formatPrice } from '../money';

export const SEARCH_MIN_LENGTH = 2;
export const RESULTS_PER_GROUP = 5;
/** Orders have no search parameter: a page of recent ones is filtered on the device. */
export const ORDER_SEARCH_PAGE = 50;

export type ResultKind = 'products' | 'orders' | 'customers';

export interface SearchResult {
  id: string;
  kind: ResultKind;
  title: string;
  subtitle: string;
  to: string;
}

export interface SearchResults {
  products: SearchResult[];
  orders: SearchResult[];
  customers: SearchResult[];
}

export const NO_RESULTS: SearchResults = { products: [], orders: [], customers: [] };

/** The list calls the searches use, each answering with the response body. */
export interface SearchSources {
  listProducts(params: { search: string; limit: number }): Promise<unknown>;
  listOrders(params: { limit: number }): Promise<unknown>;
  listCustomers(params: { search: string; limit: number }): Promise<unknown>;
}

const LIST_MEMBERS = ['products', 'items', 'orders', 'buyers', 'customers'] as const;

/** The records of a list answer: the body when it is a list, else its first list member. */
export function recordsOf(body: unknown): JsonObject[] {
  let list: unknown = body;
  if (isRecord(body)) {
    list = LIST_MEMBERS.map((member) => body[member]).find((value) => Array.isArray(value));
  }
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function recordId(record: JsonObject): string {
  const id = record._id ?? record.id;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : '';
}

function joined(...parts: string[]): string {
  return parts.filter((part) => part !== '').join(' · ');
}

function personName(record: unknown): string {
  if (!isRecord(record)) return '';
  return [text(record.first_name), text(record.last_name)].filter((part) => part !== '').join(' ');
}

/** The price in the shop's money (shillings unless the product names its currency). */
function priceText(value: unknown, currency: unknown): string {
  const amount = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof amount !== 'number' || !Number.isFinite(amount)) return '';
  return formatPrice(amount, text(currency) || 'KES');
}

export function productResult(product: JsonObject): SearchResult {
  const id = recordId(product);
  return {
    id,
    kind: 'products',
    title: text(product.title) || 'Untitled product',
    subtitle: joined(text(product.status), priceText(product.price, product.currency)),
    to: `/product/${id}`,
  };
}

/** The order's customer as lists show it: first and last name, else the shipping name. */
function orderCustomerName(order: JsonObject): string {
  const shipping = isRecord(order.shipping_address) ? text(order.shipping_address.full_name) : '';
  return personName(order.customer) || shipping;
}

export function orderResult(order: JsonObject): SearchResult {
  const id = recordId(order);
  const raw = order.order_number;
  const number = typeof raw === 'number' ? String(raw) : text(raw);
  return {
    id,
    kind: 'orders',
    // The backend's numbers carry their "#" already ("#1042"); others get one.
    title: number.startsWith('#') ? number : `#${number}`,
    subtitle: joined(orderCustomerName(order), text(order.status)),
    to: `/order/${id}`,
  };
}

/** Whether the order's number, customer names or shipping name contain the query. */
export function orderMatches(order: JsonObject, query: string): boolean {
  const needle = query.trim().toLowerCase();
  const customer = isRecord(order.customer) ? order.customer : {};
  const shipping = isRecord(order.shipping_address) ? order.shipping_address : {};
  const number =
    typeof order.order_number === 'number' ? String(order.order_number) : order.order_number;
  return [number, customer.first_name, customer.last_name, shipping.full_name].some(
    (value) => typeof value === 'string' && value.toLowerCase().includes(needle),
  );
}

export function customerResult(customer: JsonObject): SearchResult {
  const id = recordId(customer);
  const email = text(customer.email);
  return {
    id,
    kind: 'customers',
    title: personName(customer) || text(customer.name) || email || 'Customer',
    subtitle: email,
    to: `/customers/${id}`,
  };
}

/** Keeps the records that have an id (a result must open something), up to the limit. */
function firstResults(
  records: JsonObject[],
  toResult: (record: JsonObject) => SearchResult,
): SearchResult[] {
  return records
    .map(toResult)
    .filter((result) => result.id !== '')
    .slice(0, RESULTS_PER_GROUP);
}

/** Swallows a failed search: the other groups still show. */
async function settle(work: () => Promise<SearchResult[]>): Promise<SearchResult[]> {
  try {
    return await work();
  } catch {
    return [];
  }
}

/**
 * Runs the three searches at once. A query shorter than two characters (after trimming)
 * searches nothing.
 */
export async function searchBackend(query: string, sources: SearchSources): Promise<SearchResults> {
  const search = query.trim();
  if (search.length < SEARCH_MIN_LENGTH) return NO_RESULTS;
  const [products, orders, customers] = await Promise.all([
    settle(async () =>
      firstResults(
        recordsOf(await sources.listProducts({ search, limit: RESULTS_PER_GROUP })),
        productResult,
      ),
    ),
    settle(async () =>
      firstResults(
        recordsOf(await sources.listOrders({ limit: ORDER_SEARCH_PAGE })).filter((order) =>
          orderMatches(order, search),
        ),
        orderResult,
      ),
    ),
    settle(async () =>
      firstResults(
        recordsOf(await sources.listCustomers({ search, limit: RESULTS_PER_GROUP })),
        customerResult,
      ),
    ),
  ]);
  return { products, orders, customers };
}
