/**
 * Loading the order screen's order: from the backend, or from the device's copy of the
 * `orders` table when the backend could not be reached. Reloads overlap (every action
 * ends with one, and the sync feed starts others); only the latest started may land, so
 * an answer that left the backend before a change never paints over it.
 */
import { isRecord } from '../../core/json';
import { isNetworkError } from '../../core/outbox/offlineEdits';
import { parseOrder, type Order } from '../orderRecord';

export type OrderLoad =
  | { readonly kind: 'loaded'; readonly order: Order; readonly fromCache: boolean }
  | { readonly kind: 'failed' };

export interface OrderSources {
  /** The backend's answer body; rejects as the API client does. */
  fetchOrder(id: string): Promise<unknown>;
  /** The cached row whose `_id` or `client_uuid` is `id`, or null. */
  cachedRow(id: string): Promise<unknown>;
}

/** The answer is the order itself or `{ order }`. */
export function orderOfBody(body: unknown): Order | null {
  const candidate = isRecord(body) && isRecord(body.order) ? body.order : body;
  const parsed = parseOrder(candidate);
  if (parsed.ok) return parsed.order;
  console.warn(`[orders] The order answer was refused: ${parsed.error}`);
  return null;
}

/**
 * One load. The cache stands in only when nothing answered: a 404 or any other answer
 * is the backend's word on the order, and an old copy would show an order that is gone.
 */
export async function loadOrder(id: string, sources: OrderSources): Promise<OrderLoad> {
  try {
    const order = orderOfBody(await sources.fetchOrder(id));
    return order === null ? { kind: 'failed' } : { kind: 'loaded', order, fromCache: false };
  } catch (error) {
    if (!isNetworkError(error)) {
      console.warn(`[orders] Order ${id} could not be loaded`, error);
      return { kind: 'failed' };
    }
  }
  try {
    const row = await sources.cachedRow(id);
    if (row === null || row === undefined) return { kind: 'failed' };
    const parsed = parseOrder(row);
    if (parsed.ok) return { kind: 'loaded', order: parsed.order, fromCache: true };
    console.warn(`[orders] The cached order was refused: ${parsed.error}`);
  } catch (error) {
    console.warn('[orders] The cached orders could not be read', error);
  }
  return { kind: 'failed' };
}

export interface OrderReloader {
  /** Starts a load; `apply` sees its result only if no later load started meanwhile. */
  reload(): Promise<void>;
  /** Nothing more is applied (the screen has gone). */
  dispose(): void;
}

export function createOrderReloader(
  load: () => Promise<OrderLoad>,
  apply: (result: OrderLoad) => void,
): OrderReloader {
  let started = 0;
  let disposed = false;
  return {
    async reload() {
      started += 1;
      const ticket = started;
      const result = await load();
      if (!disposed && ticket === started) apply(result);
    },
    dispose() {
      disposed = true;
    },
  };
}
