/**
 * The home screen's figures: read from the backend's dashboard answer, or counted from
 * the local sync tables when no answer came (offline). Every figure starts at 0 and stays
 * 0 when its source has nothing for it.
 */
import { isRecord, type JsonObject } from '../json';
import type { Row } from '../tables/rows';

export const RECENT_ORDER_COUNT = 5;
/** An active product at or under this stock is low when it has no threshold of its own. */
export const DEFAULT_LOW_STOCK_ALERT = 5;

export interface DashboardFigures {
  totalOrders: number;
  recentOrders: JsonObject[];
  /** Pending orders that are still to fulfil. */
  pendingOrders: number;
  totalProducts: number;
  lowStock: number;
  /** Daily sales amounts in shillings, oldest first. */
  dailySales: number[];
  /** Null when the source did not say. */
  payoutConfigured: boolean | null;
}

export const EMPTY_FIGURES: DashboardFigures = {
  totalOrders: 0,
  recentOrders: [],
  pendingOrders: 0,
  totalProducts: 0,
  lowStock: 0,
  dailySales: [],
  payoutConfigured: null,
};

function count(value: unknown): number | null {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof number === 'number' && Number.isFinite(number) ? number : null;
}

function amount(value: unknown): number {
  return count(value) ?? 0;
}

/** The order list of an answer: its `orders` when a list, else the answer when a list. */
export function orderList(value: unknown, field = 'orders'): JsonObject[] {
  const list = isRecord(value) ? value[field] : value;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

/** The figures in the backend's dashboard answer (GET /sellers/me/dashboard). */
export function figuresFromDashboard(answer: unknown): DashboardFigures {
  if (!isRecord(answer)) return EMPTY_FIGURES;
  const recent = orderList(answer, 'recent_orders');
  return {
    totalOrders: count(answer.total_orders) ?? recent.length,
    recentOrders: recent.slice(0, RECENT_ORDER_COUNT),
    pendingOrders: count(answer.pending_orders) ?? 0,
    totalProducts: count(answer.total_products) ?? 0,
    lowStock: count(answer.low_stock) ?? 0,
    dailySales: Array.isArray(answer.sparkline) ? answer.sparkline.map(amount) : [],
    payoutConfigured:
      typeof answer.payout_method_configured === 'boolean' ? answer.payout_method_configured : null,
  };
}

function createdTime(row: Row): number {
  const stamp = typeof row.created_at === 'string' ? Date.parse(row.created_at) : NaN;
  return Number.isNaN(stamp) ? 0 : stamp;
}

/**
 * An order still to fulfil: pending, not cancelled, and not yet fulfilled. A counter sale
 * paid later stays pending after it was handed over, and is nothing to fulfil.
 */
export function isToFulfil(order: Row): boolean {
  if (order.status !== 'pending' || order.cancelled === true) return false;
  return order.fulfillment_status !== 'fulfilled';
}

/** The orders query whose total counts the orders still to fulfil. */
export const TO_FULFIL_QUERY = { status: 'pending', filter: 'unfulfilled', limit: 1 } as const;

/** The total of an order list answer, null when it has none. */
export function listTotal(answer: unknown): number | null {
  if (Array.isArray(answer)) return answer.length;
  return isRecord(answer) ? count(answer.total) : null;
}

export function isLowOnStock(product: Row): boolean {
  const status = typeof product.status === 'string' ? product.status : 'active';
  if (status !== 'active') return false;
  const alert = count(product.low_stock_alert);
  const threshold = alert !== null && alert > 0 ? alert : DEFAULT_LOW_STOCK_ALERT;
  return (count(product.stock) ?? 0) <= threshold;
}

/**
 * The same figures counted from the cached tables. Daily sales and the payout state are
 * not in the tables, so the sales card shows nothing offline.
 */
export function figuresFromTables(
  orders: readonly Row[],
  products: readonly Row[],
): DashboardFigures {
  // Counted as the backend counts them: no drafts, no archived orders.
  const live = orders.filter((order) => order.status !== 'draft' && order.archived !== true);
  const newestFirst = [...live].sort((a, b) => createdTime(b) - createdTime(a));
  return {
    totalOrders: live.length,
    recentOrders: newestFirst.slice(0, RECENT_ORDER_COUNT),
    pendingOrders: live.filter(isToFulfil).length,
    totalProducts: products.length,
    lowStock: products.filter(isLowOnStock).length,
    dailySales: [],
    payoutConfigured: null,
  };
}
