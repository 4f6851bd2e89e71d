/**
 * Offline sales for the crash run: one sale queued through the console's own
 * `createOfflineOrder`, and what a freshly started page finds of earlier sales.
 */
import { createOfflineOrder } from '../core/outbox/offlineOrder';
import { hydrateOutbox, outboxSnapshot } from '../core/outbox/outbox';
import { getTableStore } from '../core/tables/syncTables';
import { epochNow } from './epochClock';

export interface QueuedSale {
  clientUuid: string;
  orderId: string;
  savedToDisk: boolean;
  /** When `createOfflineOrder` resolved, in epoch milliseconds (sub-millisecond). */
  resolvedAt: number;
}

export interface StoredSales {
  /** Mutation ids of the queued entries of the orders table, in queue order. */
  outboxIds: string[];
  /** Row ids present in the orders table after loading its stored rows. */
  orderRowIds: string[];
}

/** Queues one till sale of two lines; `round` goes into the sale's notes. */
export async function queueSale(round: number): Promise<QueuedSale> {
  const result = await createOfflineOrder({
    sellerId: 'crash-run-seller',
    items: [
      { title: 'Maize flour 2 kg', price: 189, quantity: 2 },
      { title: 'Sugar 1 kg', price: 165.5, quantity: 1 },
    ],
    paymentMethod: 'cash',
    notes: `crash round ${round}`,
  });
  const resolvedAt = epochNow();
  return {
    clientUuid: result.clientUuid,
    orderId: result.orderId,
    savedToDisk: result.savedToDisk,
    resolvedAt,
  };
}

/** Loads the stored outbox and orders table, as a page does after a restart. */
export async function storedSales(): Promise<StoredSales> {
  const orders = getTableStore('orders');
  await Promise.all([hydrateOutbox(), orders.hydrate()]);
  return {
    outboxIds: outboxSnapshot()
      .filter((entry) => entry.table === 'orders')
      .map((entry) => entry.id),
    orderRowIds: [...orders.getSnapshot().rows.keys()],
  };
}
