/**
 * Where the home screen's figures come from: the backend's dashboard answer, read fresh
 * each time; when no answer comes (offline, or forced offline) the local sync tables.
 */
import { orderAPI } from '../api/facades/salesAPI';
import { sellerAPI } from '../api/facades/sellerAPI';
import { isNetworkError } from '../outbox/offlineEdits';
import { getTableStore, readTable } from '../tables/syncTables';
import {
  EMPTY_FIGURES,
  figuresFromDashboard,
  figuresFromTables,
  listTotal,
  TO_FULFIL_QUERY,
  type DashboardFigures,
} from './dashboardFigures';

export interface LoadedDashboard {
  figures: DashboardFigures;
  /** Counted from the tables on this device rather than read from the backend. */
  fromDevice: boolean;
}

async function figuresFromDevice(): Promise<DashboardFigures> {
  await Promise.all([getTableStore('orders').hydrate(), getTableStore('products').hydrate()]);
  return figuresFromTables(readTable('orders'), readTable('products'));
}

export interface DashboardRequest {
  /** Whether the member may read orders; without it no order is counted. */
  readsOrders: boolean;
}

/**
 * The orders still to fulfil. The dashboard answer's pending count also holds orders
 * that were handed over but not paid, so the figure is asked of the order list itself.
 */
async function ordersToFulfil(request: DashboardRequest): Promise<number> {
  if (!request.readsOrders) return 0;
  try {
    const response = await orderAPI.list({ ...TO_FULFIL_QUERY });
    return listTotal(response.data) ?? 0;
  } catch {
    return 0;
  }
}

/** Never rejects: a refusal from the backend leaves every figure at 0. */
export async function loadDashboard(
  request: DashboardRequest = { readsOrders: true },
): Promise<LoadedDashboard> {
  try {
    const [response, toFulfil] = await Promise.all([
      sellerAPI.getDashboard(),
      ordersToFulfil(request),
    ]);
    const figures = figuresFromDashboard(response.data);
    return { figures: { ...figures, pendingOrders: toFulfil }, fromDevice: false };
  } catch (error) {
    if (!isNetworkError(error)) return { figures: EMPTY_FIGURES, fromDevice: false };
    try {
      return { figures: await figuresFromDevice(), fromDevice: true };
    } catch {
      return { figures: EMPTY_FIGURES, fromDevice: true };
    }
  }
}
