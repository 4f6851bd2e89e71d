/** The customer detail's data: the response, its figures and the texts derived from them. */
import { isRecord, type JsonObject } from '../core/json';
import { customerOfBody, field, formatKesWhole, isSubscribed, smsConsent } from './customerRecord';

const DAY_MS = 86_400_000;

export interface CustomerDetail {
  customer: JsonObject;
  stats: JsonObject;
  orders: JsonObject[];
  lastOrder: JsonObject | null;
  timeline: JsonObject[];
  /** Read from the device while the backend cannot be reached: its figures are local. */
  fromDevice?: boolean;
}

export const FROM_DEVICE_NOTE =
  "Offline: these figures count only the orders on this device. They update when you're back online.";

function records(value: unknown): JsonObject[] {
  return Array.isArray(value) ? (value as unknown[]).filter(isRecord) : [];
}

export function parseCustomerDetail(body: unknown): CustomerDetail | null {
  const customer = customerOfBody(body);
  if (customer === null || typeof customer._id !== 'string') return null;
  const holder = isRecord(body) ? body : {};
  return {
    customer,
    stats: isRecord(holder.stats) ? holder.stats : {},
    orders: records(holder.orders),
    lastOrder: isRecord(holder.last_order) ? holder.last_order : null,
    timeline: records(holder.timeline),
  };
}

function isCustomersOrder(order: JsonObject, customerId: string): boolean {
  const customer = isRecord(order.customer) ? order.customer : {};
  return order.customer_id === customerId || customer._id === customerId;
}

function amount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

const createdAt = (order: JsonObject) =>
  typeof order.created_at === 'string' ? order.created_at : '';

const NOT_COUNTED = new Set(['draft', 'cancelled', 'canceled', 'abandoned']);

/**
 * The customer's figures from the orders on this device, counted the way the backend
 * counts them: drafts, abandoned and cancelled orders left out, paid orders spent, unpaid
 * ones open. Amounts in shillings, as orders hold them.
 */
export function localOrderFigures(
  customerId: string,
  orderRows: readonly JsonObject[],
): Pick<CustomerDetail, 'stats' | 'orders' | 'lastOrder'> {
  const orders = orderRows
    .filter((order) => isCustomersOrder(order, customerId))
    .filter((order) => {
      const status = typeof order.status === 'string' ? order.status.toLowerCase() : '';
      return !NOT_COUNTED.has(status) && order.cancelled !== true;
    })
    .sort((a, b) => createdAt(b).localeCompare(createdAt(a)));
  let spent = 0;
  let open = 0;
  let unpaid = 0;
  for (const order of orders) {
    const payment = isRecord(order.payment) ? order.payment : {};
    const status = typeof payment.status === 'string' ? payment.status.toLowerCase() : 'pending';
    if (status === 'paid' || status === 'captured') spent += amount(order.total);
    else if (['pending', 'due_later', 'failed'].includes(status)) {
      open += amount(order.total);
      unpaid += 1;
    }
  }
  const round = (shillings: number) => Math.round(shillings * 100) / 100;
  const lastOrder = orders[0] ?? null;
  return {
    stats: {
      total_orders: orders.length,
      total_spent: round(spent),
      open_balance: round(open),
      unpaid_count: unpaid,
      aov: orders.length === 0 ? 0 : round(spent / orders.length),
      ...(lastOrder !== null && typeof lastOrder.created_at === 'string'
        ? { last_order_at: lastOrder.created_at }
        : {}),
    },
    orders,
    lastOrder,
  };
}

/** A customer read from the device's cache, with the figures of the orders on the device. */
export function cachedDetail(
  row: JsonObject,
  orderRows: readonly JsonObject[] = [],
): CustomerDetail {
  const customerId = typeof row._id === 'string' ? row._id : '';
  return {
    customer: row,
    ...localOrderFigures(customerId, orderRows),
    timeline: [],
    fromDevice: true,
  };
}

function finite(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

function time(value: unknown): number | null {
  if (typeof value !== 'string' || value === '') return null;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? null : parsed;
}

/** "today", "3 days ago", "2 months ago", "1 years ago". */
export function relativeTime(value: unknown, nowMs: number): string {
  const at = time(value);
  if (at === null) return '—';
  const days = (nowMs - at) / DAY_MS;
  if (days < 1) return 'today';
  if (days < 30) return `${Math.round(days)} days ago`;
  const months = Math.round(days / 30);
  if (months < 12) return `${months} months ago`;
  return `${Math.round(months / 12)} years ago`;
}

/** Day, short month and year in the device's locale; "—" for none. */
export function shortDate(value: unknown): string {
  const at = time(value);
  if (at === null) return '—';
  return new Date(at).toLocaleDateString(undefined, {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
  });
}

/** How often the customer orders, from the average days between orders. */
export function orderIntervalHint(days: unknown): string | null {
  const value = finite(days);
  if (value <= 0) return null;
  if (value < 1) return 'multiple / day';
  if (value < 30) return `every ~${Math.round(value)} days`;
  const months = value / 30;
  if (value < 360) return `every ~${Math.round(months)} months`;
  return `every ~${Math.round(months / 12)} yr`;
}

export interface Figure {
  label: string;
  value: string;
  hint: string | null;
  warning: boolean;
}

export function customerFigures(detail: CustomerDetail, nowMs: number): Figure[] {
  const { stats, customer } = detail;
  const unpaid = finite(stats.unpaid_count);
  const openBalance = finite(stats.open_balance);
  const credit = isRecord(stats.store_credit)
    ? Object.values(stats.store_credit).reduce<number>((sum, cents) => sum + finite(cents), 0)
    : 0;
  const tier = field(customer, 'loyalty_tier');
  const points = finite(customer.loyalty_points);
  return [
    {
      label: 'Total spent',
      value: formatKesWhole(stats.total_spent),
      hint:
        time(stats.last_order_at) === null
          ? null
          : `Last order ${relativeTime(stats.last_order_at, nowMs)}`,
      warning: false,
    },
    {
      label: 'Open balance',
      value: formatKesWhole(openBalance),
      hint: unpaid > 0 ? `${unpaid} unpaid` : 'All paid',
      warning: openBalance > 0,
    },
    {
      label: 'Orders',
      value: String(finite(stats.total_orders)),
      hint: orderIntervalHint(stats.avg_order_interval_days),
      warning: false,
    },
    { label: 'Avg. order', value: formatKesWhole(stats.aov), hint: null, warning: false },
    {
      label: 'Store credit',
      value: formatKesWhole(credit / 100),
      hint: tier !== '' ? `${tier} tier` : points > 0 ? `${points} pts` : null,
      warning: false,
    },
  ];
}

/** "Email", "SMS", "Phone" or "—": how the customer prefers to hear from the shop. */
export function preferredChannel(customer: JsonObject): string {
  if (isSubscribed(customer)) return 'Email';
  if (smsConsent(customer)) return 'SMS';
  if (field(customer, 'phone') !== '') return 'Phone';
  if (field(customer, 'email') !== '') return 'Email';
  return '—';
}

/** "Active …": the later of the last sign-in and the last order. */
export function lastActive(customer: JsonObject, stats: JsonObject): string | null {
  const times = [time(customer.last_login_at), time(stats.last_order_at)].filter(
    (value): value is number => value !== null,
  );
  return times.length === 0 ? null : new Date(Math.max(...times)).toISOString();
}

export function orderNumber(order: JsonObject): string {
  const number = order.order_number;
  if (typeof number === 'string' && number !== '') return number;
  if (typeof number === 'number') return String(number);
  const id = typeof order._id === 'string' ? order._id : '';
  return `#${id.slice(-6)}`;
}

export function paymentState(order: JsonObject): string {
  if (typeof order.payment_status === 'string') return order.payment_status;
  return isRecord(order.payment) && typeof order.payment.status === 'string'
    ? order.payment.status
    : '';
}

export function paymentTone(state: string): 'success' | 'warning' | 'neutral' {
  if (state === 'paid' || state === 'captured') return 'success';
  if (state === 'pending' || state === 'due_later') return 'warning';
  return 'neutral';
}

export function customerTags(customer: JsonObject): string[] {
  return Array.isArray(customer.customer_tags)
    ? (customer.customer_tags as unknown[]).filter((tag): tag is string => typeof tag === 'string')
    : [];
}

/** The marketing consent after flipping one channel; the e-mail also sets the older flag. */
export function consentPatch(
  customer: JsonObject,
  channel: 'email' | 'sms',
  on: boolean,
): Record<string, unknown> {
  const consent = isRecord(customer.marketing_consent) ? customer.marketing_consent : {};
  const next = { ...consent, [channel]: on };
  return channel === 'email'
    ? { marketing_consent: next, marketing_opt_in: on }
    : { marketing_consent: next };
}
