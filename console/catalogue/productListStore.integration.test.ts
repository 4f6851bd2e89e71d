// The Products tab's rows against the real local backend: pages online, the cached
// `products` table when the till is offline.
import { describe, expect, it, vi } from 'vitest';
import { addProduct, call, openShop } from '../core/integration/backendShop';
import {
  TEST_TIMEOUT_MS,
  UNTIL,
  backendForThisFile,
  newDevice,
} from '../core/integration/liveConsole';

const { server, openTill } = backendForThisFile();

describe('the product list', { timeout: TEST_TIMEOUT_MS }, () => {
  it('pages online, then falls back to the cached rows of the filter, newest first', async () => {
    const shop = await openShop(server(), 'product-list');
    const titles = ['Sukuma wiki', 'Old stock soap', 'Old stock candles'];
    const ids: string[] = [];
    for (const title of titles) {
      ids.push(await addProduct(server(), shop, { title, price: 50 }));
      // created_at is compared to the millisecond; keep the three apart.
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    for (const id of ids.slice(1)) {
      await call(server(), 'PUT', `/products/${id}`, { status: 'archived' }, shop.token);
    }
    const till = await openTill(newDevice());
    const list = await import('./productListStore');
    await till.signIn(shop);
    await vi.waitFor(() => {
      expect(till.tables.readTable('products')).toHaveLength(3);
    }, UNTIL);

    list.openProductList();
    await vi.waitFor(() => {
      expect(list.useProductListStore.getState()).toMatchObject({ loading: false, total: 3 });
    }, UNTIL);
    expect(list.useProductListStore.getState().fromCache).toBe(false);

    till.engine.setForcedOffline(true);
    list.setProductFilter('archived');
    await vi.waitFor(() => {
      expect(list.useProductListStore.getState().loading).toBe(false);
    }, UNTIL);
    const state = list.useProductListStore.getState();
    expect(state).toMatchObject({ fromCache: true, loadError: false, total: 2, page: 1 });
    expect(state.rows.map((row) => row.title)).toEqual(['Old stock candles', 'Old stock soap']);

    // Nothing cached under a filter: the error state, not an empty list.
    list.setProductFilter('draft');
    await vi.waitFor(() => {
      expect(list.useProductListStore.getState()).toMatchObject({
        loading: false,
        loadError: true,
      });
    }, UNTIL);
  });

  it('counts the whole catalogue by status while only the first page is loaded', async () => {
    const shop = await openShop(server(), 'product-counts');
    // More active products than one page holds, and one draft.
    for (let index = 0; index < 22; index += 1) {
      await addProduct(server(), shop, { title: `Unga ${String(index)}`, price: 120 });
    }
    const draft = await addProduct(server(), shop, { title: 'Sample jar', price: 10 });
    await call(server(), 'PUT', `/products/${draft}`, { status: 'draft' }, shop.token);
    const till = await openTill(newDevice());
    const list = await import('./productListStore');
    await till.signIn(shop);

    list.openProductList();
    await vi.waitFor(() => {
      expect(list.useProductListStore.getState().statusCounts).not.toBeNull();
      expect(list.useProductListStore.getState().loading).toBe(false);
    }, UNTIL);
    const state = list.useProductListStore.getState();
    expect(state.rows).toHaveLength(20);
    expect(state.statusCounts).toEqual({ total: 23, active: 22, draft: 1, archived: 0 });
  });
});
