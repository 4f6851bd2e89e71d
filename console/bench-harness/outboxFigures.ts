/**
 * The outbox of a till offline all day, for the one-sale figure: sales queued through the
 * console's own `createOfflineOrder` until the outbox holds the number asked for.
 */
import { createOfflineOrder } from '../core/outbox/offlineOrder';
import { hydrateOutbox, outboxSize } from '../core/outbox/outbox';

/** Queues offline sales until the outbox holds `count` entries; resolves with its size. */
export async function queueSalesUntil(count: number): Promise<number> {
  await hydrateOutbox();
  for (let n = 0; outboxSize() < count; n += 1) {
    const sale = await createOfflineOrder({
      sellerId: 'bench-seller',
      items: [
        { title: 'Maize flour 2 kg', price: 189, quantity: 2 },
        { title: 'Sugar 1 kg', price: 165.5, quantity: 1 },
      ],
      paymentMethod: 'cash',
      notes: `queued sale ${n}`,
    });
    if (!sale.savedToDisk) throw new Error(`queued sale ${n} was not saved to disk`);
  }
  return outboxSize();
}
