import { describe, expect, it, vi } from 'vitest';
import { addProduct, listOrders, openShop, type Shop } from './backendShop';
import {
  newDevice,
  TEST_TIMEOUT_MS,
  UNTIL,
  backendForThisFile,
  type LiveConsole,
} from './liveConsole';

// The backend fiscalises a sale 300 ms after it arrives and announces it on the stream.
const { server, openTill } = backendForThisFile(['--etims-delay-ms', '300']);

/** A shop with one product, and a till signed in to it that has made its first pull. */
async function signedInTill(
  name: string,
): Promise<{ till: LiveConsole; shop: Shop; product: string }> {
  const shop = await openShop(server(), name);
  const product = await addProduct(server(), shop, { title: 'Sukuma wiki bunch', price: 50 });
  const till = await openTill(newDevice());
  await till.signIn(shop);
  await vi.waitFor(() => {
    expect(till.tables.readTable('products').map((row) => row._id)).toEqual([product]);
  }, UNTIL);
  return { till, shop, product };
}

function recordSale(till: LiveConsole, shop: Shop, product: string) {
  return till.offlineOrder.createOfflineOrder({
    sellerId: shop.sellerId,
    items: [{ title: 'Sukuma wiki bunch', price: 50, quantity: 3, product_id: product }],
    paymentMethod: 'cash',
  });
}

const ordersOf = (till: LiveConsole) => till.tables.readTable('orders');

const requestsTo = (till: LiveConsole, method: string, path: string) =>
  till.requests.filter((request) => request.method === method && request.path === path);

describe('a sale recorded at the till without the backend', { timeout: TEST_TIMEOUT_MS }, () => {
  it('is pushed once the till is back online and replaced by the server order', async () => {
    const { till, shop, product } = await signedInTill('offline-sale');
    till.engine.setForcedOffline(true);

    const sale = await recordSale(till, shop, product);
    expect(sale).toMatchObject({ savedToDisk: true, total: 150 });
    expect(ordersOf(till)).toEqual([
      expect.objectContaining({
        _id: sale.orderId,
        client_uuid: sale.clientUuid,
        etims_sync_status: 'pending',
      }),
    ]);
    expect(await till.stored('outbox')).toEqual([
      expect.objectContaining({ id: sale.clientUuid, table: 'orders', op: 'upsert' }),
    ]);
    expect(requestsTo(till, 'POST', '/sync/push')).toEqual([]);

    till.engine.setForcedOffline(false);
    await vi.waitFor(() => {
      expect(till.outbox.outboxSize()).toBe(0);
    }, UNTIL);

    const [serverOrder, ...others] = (await listOrders(server(), shop)).filter(
      (order) => order.client_uuid === sale.clientUuid,
    );
    expect(others).toEqual([]);
    expect(serverOrder?._id).not.toBe(sale.orderId);
    expect(ordersOf(till)).toEqual([
      expect.objectContaining({
        _id: serverOrder?._id,
        client_uuid: sale.clientUuid,
        order_number: serverOrder?.order_number,
        total: 150,
      }),
    ]);
    expect(await till.stored('outbox')).toEqual([]);
    expect(till.engine.getSyncStatus()).toMatchObject({ pending: 0, lastError: null });
    expect(till.notifications).toEqual([
      {
        title: 'Offline sales synced',
        body: '1 sale reached the server - its KRA receipt is being generated.',
      },
    ]);
  });

  it('gets its eTIMS receipt fields from the pull that the change stream triggers', async () => {
    const { till, shop, product } = await signedInTill('etims');
    await vi.waitFor(() => {
      expect(till.engine.getSyncStatus().streamConnected).toBe(true);
    }, UNTIL);

    const sale = await recordSale(till, shop, product);
    await vi.waitFor(() => {
      expect(ordersOf(till)).toEqual([
        expect.objectContaining({ client_uuid: sale.clientUuid, etims_sync_status: 'synced' }),
      ]);
    }, UNTIL);

    const [order] = ordersOf(till);
    expect(order?._id).not.toBe(sale.orderId);
    expect(order).toMatchObject({
      etims_cu_number: expect.stringMatching(/^KRACU\d{10}$/) as unknown,
      etims_invoice_number: expect.stringMatching(/^\d{8}$/) as unknown,
      etims_qr_url: expect.stringContaining(`${server().origin}/dev/etims/verify/`) as unknown,
    });
    // Nothing but the stream asked for a pull after the push: the test pulls nothing
    // itself, and the minute pull is far off.
    const [push] = requestsTo(till, 'POST', '/sync/push');
    expect(requestsTo(till, 'GET', '/sync/stream')[0]?.status).toBe(200);
    expect(push?.answered).not.toBeNull();
    const pullsAfterPush = requestsTo(till, 'GET', '/sync/pull').filter(
      (pull) => pull.sent > (push?.answered ?? Infinity),
    );
    expect(pullsAfterPush.length).toBeGreaterThan(0);
  });
});
