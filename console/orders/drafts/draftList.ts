/** What the drafts screen asks for, how its pages join, and the figures above the list. */
import { formatKES, sumCents, toCents } from '../../core/money';
import { PAGE_SIZE } from '../orderListQuery';
import type { Order } from '../orderRecord';

/** The query of one page of draft orders. */
export function draftsQuery(page: number): Record<string, string | number> {
  return { page, limit: PAGE_SIZE, status: 'draft' };
}

/** When the draft was last touched: `updated_at`, else `created_at`. */
export function draftUpdatedAt(order: Order): string | undefined {
  return order.updated_at ?? order.created_at;
}

/**
 * The latest of the loaded drafts' times. The backend lists drafts by creation time, so a
 * draft edited later may sit further down than the first row.
 */
export function lastUpdated(orders: readonly Order[]): string | undefined {
  let latest: string | undefined;
  let latestMs = Number.NEGATIVE_INFINITY;
  for (const order of orders) {
    const at = draftUpdatedAt(order);
    const ms = at === undefined ? Number.NaN : Date.parse(at);
    if (!Number.isNaN(ms) && ms > latestMs) {
      latest = at;
      latestMs = ms;
    }
  }
  return latest;
}

/** The sum of the loaded drafts' totals, added up in cents so no float error creeps in. */
export function totalValueCents(orders: readonly Order[]): number {
  return sumCents(orders.map((order) => toCents(order.total)));
}

/** "Ksh 1,250.00": always two decimals. */
export function totalValueText(orders: readonly Order[]): string {
  return formatKES(totalValueCents(orders), { currency: 'KES', minimumFractionDigits: 2 });
}

/** A later page joined to the rows already shown; a row that moved between pages shows once. */
export function appendPage(shown: readonly Order[], page: readonly Order[]): Order[] {
  const known = new Set(shown.map((order) => order._id));
  const joined = [...shown];
  for (const order of page) {
    if (known.has(order._id)) continue;
    known.add(order._id);
    joined.push(order);
  }
  return joined;
}

/** The create-order screen with the draft opened in it. */
export function draftEditPath(order: Order): string {
  return `/create-order?draft_id=${encodeURIComponent(order._id)}`;
}
