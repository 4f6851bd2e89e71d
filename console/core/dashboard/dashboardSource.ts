/**
 * Where the home screen's figures come from: the backend's dashboard answer, read fresh
 * each time; when no answer comes (offline, or forced offline) the local sync tables.
 */
import { sellerAPI } from '../api/facades/sellerAPI';
import { isNetworkError } from '../outbox/offlineEdits';
import { getTableStore, readTable } from '../tables/syncTables';
import {
  EMPTY_FIGURES,
  figuresFromDashboard,
  figuresFromTables,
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

/** Never rejects: a refusal from the backend leaves every figure at 0. */
export async function loadDashboard(): Promise<LoadedDashboard> {
  try {
    const response = await sellerAPI.getDashboard();
    return { figures: figuresFromDashboard(response.data), fromDevice: false };
  } catch (error) {
    if (!isNetworkError(error)) return { figures: EMPTY_FIGURES, fromDevice: false };
    try {
      return { figures: await figuresFromDevice(), fromDevice: true };
    } catch {
      return { figures: EMPTY_FIGURES, fromDevice: true };
    }
  }
}
