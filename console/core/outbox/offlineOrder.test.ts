import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeClock } from '../testing/fakeClock';
import { createMemoryKeyValueStore } from '../testing/memoryStores';
import type { OfflineOrderInput } from './offlineOrder';

type Orders = typeof import('./offlineOrder');
type Outbox = typeof import('./outbox');
type Tables = typeof import('../tables/syncTables');

let orders: Orders;
let outbox: Outbox;
let tables: Tables;

beforeEach(async () => {
  vi.resetModules();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(createMemoryKeyValueStore());
  orders = await import('./offlineOrder');
  outbox = await import('./outbox');
  tables = await import('../tables/syncTables');
  useFakeClock(Date.parse('2025-03-04T09:00:00.000Z'));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const counterSale: OfflineOrderInput = {
  sellerId: 'seller-1',
  items: [
    { title: 'Maize flour 2kg', price: 33.333, quantity: 1, product_id: 'p1' },
    { title: 'Sugar 1kg', price: 33.333, quantity: 1 },
    { title: 'Salt 500g', price: 33.333, quantity: 1, variant_name: 'Coarse' },
  ],
};

describe('offlineOrderNumber', () => {
  it.each([
    ['the random part after the hyphen', '0myegyuaz-bmqla4fkdgh9f3lw', 'OFF-BMQLA4'],
    ['a short random part, padded', '0myegyuaz-k3', 'OFF-K30000'],
    ['an id without a hyphen', 'abcdefgh', 'OFF-ABCDEF'],
  ])('takes %s', (_case, clientUuid, number) => {
    expect(orders.offlineOrderNumber(clientUuid)).toBe(number);
  });
});

describe('createOfflineOrder', () => {
  it('rounds 3 × 33.333 to an item subtotal and an order total of 100', async () => {
    const result = await orders.createOfflineOrder({
      sellerId: 'seller-1',
      items: [{ title: 'Maize flour 2kg', price: 33.333, quantity: 3 }],
    });
    const row = tables.readTable('orders')[0];

    expect(result.total).toBe(100);
    expect(row).toMatchObject({ subtotal: 100, total: 100, item_count: 3 });
    expect(row?.items).toEqual([expect.objectContaining({ price: 33.333, subtotal: 100 })]);
  });

  it('fills a walk-in cash sale the way the order screens and the backend expect', async () => {
    const result = await orders.createOfflineOrder(counterSale);
    const [entry] = outbox.outboxSnapshot();

    expect(entry).toMatchObject({ id: result.clientUuid, table: 'orders', op: 'upsert' });
    expect(entry?.row).toMatchObject({
      _id: result.orderId,
      client_uuid: result.clientUuid,
      order_number: orders.offlineOrderNumber(result.clientUuid),
      shipping_address: { full_name: 'Walk-in customer', email: '', phone: '', country: 'Kenya' },
      payment: { status: 'paid', method: 'cash', paid_at: '2025-03-04T09:00:00.000Z' },
      status: 'delivered',
      fulfillment_status: 'fulfilled',
      etims_sync_status: 'pending',
      source: 'app',
      platform: 'pos-offline',
      currency: 'KES',
      discount_type: 'amount',
      created_at: '2025-03-04T09:00:00.000Z',
    });
    expect(entry?.row).not.toHaveProperty('location_id');
    expect(result.receiptUrl).toBe(`http://127.0.0.1:8787/r/${result.clientUuid}`);
    expect(result.savedToDisk).toBe(true);
  });

  it('subtracts the discount and adds shipping and the service fee', async () => {
    await orders.createOfflineOrder({
      ...counterSale,
      items: [{ title: 'Cooking oil 1L', price: 310, quantity: 2, discount: 10.005 }],
      discountAmount: 20,
      discountType: 'percentage',
      discountValue: 3.2258,
      shippingAmount: 150,
      serviceFeeAmount: 9.3,
      serviceFeeRate: 0.015,
      paymentMethod: 'mpesa',
      customer: { name: 'Amina Wanjiru', phone: '0712345678' },
      locationId: 'loc-1',
    });
    expect(tables.readTable('orders')[0]).toMatchObject({
      subtotal: 620,
      total: 759.3,
      discount_value: 3.23,
      service_fee_rate: 0.015,
      location_id: 'loc-1',
      location_name: '',
      payment: { method: 'mpesa' },
      shipping_address: { full_name: 'Amina Wanjiru', phone: '0712345678' },
    });
  });

  it.each([
    ['a known customer', { id: 'cust-7', name: 'Amina' }, 'cust-7'],
    ['a name typed for this sale', { name: 'Amina' }, undefined],
    ['an empty id', { id: '', name: 'Amina' }, undefined],
  ])('ties the sale to %s', async (_case, customer, customerId) => {
    await orders.createOfflineOrder({ ...counterSale, customer });
    const row = tables.readTable('orders')[0];
    expect(row?.customer_id).toBe(customerId);
    expect(outbox.outboxSnapshot()[0]?.row.customer_id).toBe(customerId);
  });

  it("keeps the M-Pesa code of a payment recorded by hand as the payment's receipt", async () => {
    await orders.createOfflineOrder({
      ...counterSale,
      paymentMethod: 'mpesa',
      mpesaReceipt: 'SBK7XYZ123',
    });
    expect(tables.readTable('orders')[0]?.payment).toMatchObject({
      method: 'mpesa',
      mpesa_receipt: 'SBK7XYZ123',
    });
  });

  it('sets no service fee rate when there is no service fee', async () => {
    await orders.createOfflineOrder({ ...counterSale, serviceFeeRate: 0.015 });
    expect(tables.readTable('orders')[0]).toMatchObject({ service_fee: 0, service_fee_rate: 0 });
  });

  // A thousand sales through the real outbox and table: more work than the usual test, so
  // a busy two-core machine gets the time it needs.
  it(
    'gives 1,000 sales made within one minute 1,000 device numbers',
    { timeout: 60_000 },
    async () => {
      const numbers = new Set<string>();
      for (let sale = 0; sale < 1000; sale += 1) {
        const recorded = await orders.createOfflineOrder(counterSale);
        expect(recorded.orderNumber).toMatch(/^OFF-[0-9A-Z]{6}$/);
        numbers.add(recorded.orderNumber);
        vi.advanceTimersByTime(60);
      }
      expect(numbers.size).toBe(1000);
      expect(outbox.outboxSize()).toBe(1000);
    },
  );

  it('draws again when the random part repeats a number already on the device', async () => {
    // The secure generator hands out the same words twice, then others.
    let call = 0;
    vi.spyOn(crypto, 'getRandomValues').mockImplementation((array) => {
      const words = array as Uint32Array;
      const seed = call < 4 ? 7 : call;
      call += 1;
      for (let i = 0; i < words.length; i += 1) words[i] = (seed * 2_654_435_761 + i) >>> 0;
      return array;
    });
    const first = await orders.createOfflineOrder(counterSale);
    const second = await orders.createOfflineOrder(counterSale);
    expect(second.orderNumber).not.toBe(first.orderNumber);
    expect(second.clientUuid).not.toBe(first.clientUuid);
  });

  it('records the sale under a client id it is given, so the backend can match it', async () => {
    const clientUuid = 'mkq3x9a01-given1234abcd';
    const result = await orders.createOfflineOrder({ ...counterSale, clientUuid });
    const [entry] = outbox.outboxSnapshot();

    expect(result.clientUuid).toBe(clientUuid);
    expect(entry).toMatchObject({ id: clientUuid, row: { client_uuid: clientUuid } });
    expect(result.orderNumber).toBe(orders.offlineOrderNumber(clientUuid));
  });

  it('refuses a sale without items and queues nothing', async () => {
    await expect(orders.createOfflineOrder({ ...counterSale, items: [] })).rejects.toThrow(
      'offline order needs at least one item',
    );
    expect(outbox.outboxSize()).toBe(0);
  });
});
