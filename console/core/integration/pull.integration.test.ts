import { describe, expect, it, vi } from 'vitest';
import { rowId } from '../tables/rows';
import { addCustomer, addProduct, openShop, sellAtTill } from './backendShop';
import {
  newDevice,
  storedRows,
  TEST_TIMEOUT_MS,
  UNTIL,
  backendForThisFile,
  type LiveConsole,
} from './liveConsole';

const { server, openTill } = backendForThisFile();

function idsIn(till: LiveConsole, table: Parameters<LiveConsole['tables']['readTable']>[0]) {
  return till.tables
    .readTable(table)
    .map((row) => rowId(row))
    .sort();
}

function idsOf(rows: readonly unknown[] | null): (string | null)[] | null {
  return rows === null ? null : rows.map(rowId).sort();
}

const pullsOf = (till: LiveConsole) =>
  till.requests.filter((request) => request.method === 'GET' && request.path === '/sync/pull');

describe('pulling the store into a device', { timeout: TEST_TIMEOUT_MS }, () => {
  it('fills empty tables with exactly the rows of the store and keeps them on disk', async () => {
    const shop = await openShop(server(), 'pull');
    const sukuma = await addProduct(server(), shop, { title: 'Sukuma wiki bunch', price: 50 });
    const rice = await addProduct(server(), shop, { title: 'Pishori rice (5kg)', price: 950 });
    const njeri = await addCustomer(server(), shop, {
      first_name: 'Njeri',
      last_name: 'Mwangi',
      email: 'njeri@example.co.ke',
    });
    const otieno = await addCustomer(server(), shop, {
      first_name: 'Otieno',
      last_name: 'Odhiambo',
      email: 'otieno@example.co.ke',
    });
    const sale = await sellAtTill(server(), shop, sukuma, 2);
    const expected: Record<string, string[]> = {
      products: [sukuma, rice].sort(),
      customers: [njeri, otieno].sort(),
      orders: [sale],
    };

    const till = await openTill(newDevice());
    await till.signIn(shop);
    await vi.waitFor(() => {
      expect(till.engine.getSyncStatus().lastPulledAt).not.toBeNull();
    }, UNTIL);

    expect(pullsOf(till)[0]?.query.has('since')).toBe(false);
    for (const table of till.tables.SYNC_TABLES) {
      expect({ table, ids: idsIn(till, table) }).toEqual({ table, ids: expected[table] ?? [] });
    }
    const products = till.tables.getTableStore('products').getSnapshot().rows;
    expect(products.get(rice)).toMatchObject({ title: 'Pishori rice (5kg)', price: 950 });
    const customers = till.tables.getTableStore('customers').getSnapshot().rows;
    expect(customers.get(njeri)).toMatchObject({ email: 'njeri@example.co.ke' });
    const orders = till.tables.getTableStore('orders').getSnapshot().rows;
    expect(orders.get(sale)).toMatchObject({ total: 100, payment: { status: 'paid' } });

    // The tables reach the device's IndexedDB after their debounced write.
    await vi.waitFor(async () => {
      for (const [table, ids] of Object.entries(expected)) {
        expect({ table, ids: idsOf(storedRows(await till.stored(`table.${table}`))) }).toEqual({
          table,
          ids,
        });
      }
    }, UNTIL);
    expect(await till.stored('meta')).toEqual({
      lastPulledAt: till.engine.getSyncStatus().lastPulledAt,
    });
  });

  it('after a restart starts from the rows on disk and pulls only what changed since', async () => {
    const shop = await openShop(server(), 'restart');
    const sukuma = await addProduct(server(), shop, { title: 'Sukuma wiki bunch', price: 50 });
    const device = newDevice();

    const first = await openTill(device);
    await first.signIn(shop);
    await vi.waitFor(async () => {
      expect(idsOf(storedRows(await first.stored('table.products')))).toEqual([sukuma]);
      expect(await first.stored('meta')).not.toBeNull();
    }, UNTIL);
    const pulledAt = first.engine.getSyncStatus().lastPulledAt;
    await first.close();

    // Another device adds a customer while this till is closed.
    const wanjiru = await addCustomer(server(), shop, {
      first_name: 'Wanjiru',
      last_name: 'Njoroge',
      email: 'wanjiru@example.co.ke',
    });

    const again = await openTill(device);
    await again.auth.initialize();
    expect(again.auth.useAuthStore.getState().isAuthenticated).toBe(true);
    await vi.waitFor(() => {
      expect(idsIn(again, 'customers')).toEqual([wanjiru]);
    }, UNTIL);
    // The product came from disk: the pull asked only for changes since the last one.
    expect(pullsOf(again)[0]?.query.get('since')).toBe(pulledAt);
    expect(idsIn(again, 'products')).toEqual([sukuma]);
  });
});
