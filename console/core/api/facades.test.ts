import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { deferred, jsonResponse } from '../testing/fakeBackend';

type Api = typeof import('./index');

let harness: Harness;
let api: Api;

beforeEach(async () => {
  harness = await freshConsole();
  api = await import('./index');
  harness.localStorage.setItem('auth_token', 'token-1');
});

function answer(method: string, path: string, status: number, body: unknown): void {
  harness.backend.on(method, path, () => jsonResponse(status, body));
}

function sent(index = 0) {
  const request = harness.backend.requests[index];
  if (request === undefined) throw new Error(`no request #${index}`);
  return {
    method: request.method,
    target: request.path + request.url.search,
    body: request.body,
  };
}

describe('request shaping', () => {
  it.each<[string, (a: Api) => Promise<unknown>, string, string, unknown]>([
    [
      'payout banks without a type',
      (a) => a.sellerAPI.listPayoutBanks(),
      'GET',
      '/sellers/payout/banks',
      null,
    ],
    [
      'payout banks of a type',
      (a) => a.sellerAPI.listPayoutBanks('bank'),
      'GET',
      '/sellers/payout/banks?type=bank',
      null,
    ],
    [
      'a push token with reserved characters',
      (a) => a.sellerAPI.deletePushToken('ab/c d'),
      'DELETE',
      '/sellers/me/push-tokens/ab%2Fc%20d',
      null,
    ],
    [
      'removing payout settings',
      (a) => a.sellerAPI.deletePayoutSettings('pw'),
      'DELETE',
      '/sellers/me/payout-settings',
      { password: 'pw' },
    ],
    [
      'a deposit without an amount',
      (a) => a.sellerAPI.initPromoterDebtDeposit(),
      'POST',
      '/sellers/me/programs/debt/deposit',
      { amount_cents: 0 },
    ],
    [
      'a domain search',
      (a) => a.sellerAPI.searchDomains('duka'),
      'GET',
      '/sellers/me/domains/search?q=duka&years=1',
      null,
    ],
    ['deleting a customer', (a) => a.customerAPI.delete('c1'), 'DELETE', '/buyers/c1', null],
    [
      'force-deleting a customer',
      (a) => a.customerAPI.delete('c1', true),
      'DELETE',
      '/buyers/c1?force=true',
      null,
    ],
    [
      'merging customers',
      (a) => a.customerAPI.merge('c1', ['c2']),
      'POST',
      '/buyers/c1/merge',
      { duplicate_ids: ['c2'], dry_run: false },
    ],
    [
      'an STK retry without a phone',
      (a) => a.posAPI.retryStk('o1'),
      'POST',
      '/sellers/me/pos/orders/o1/retry-stk',
      {},
    ],
    [
      'an STK retry with a phone',
      (a) => a.posAPI.retryStk('o1', '0712345678'),
      'POST',
      '/sellers/me/pos/orders/o1/retry-stk',
      { phone: '0712345678' },
    ],
    [
      'fulfilling without a body',
      (a) => a.orderAPI.fulfill('o1'),
      'POST',
      '/orders/o1/fulfill',
      {},
    ],
    [
      'declining without a reason',
      (a) => a.purchaseOrderAPI.declineByShareToken('t1'),
      'POST',
      '/purchase-orders/share/t1/decline',
      { reason: '' },
    ],
    [
      'resolving accounts',
      (a) => a.accountSearchAPI.resolve(['a', 'b']),
      'GET',
      '/search/accounts/resolve?ids=a%2Cb',
      null,
    ],
    ['a user search', (a) => a.searchAPI.users('ami'), 'GET', '/search/users?q=ami&limit=10', null],
    ['a new theme without a body', (a) => a.themeAPI.create(), 'POST', '/sellers/me/themes', {}],
    [
      'an invoice customer search without a query',
      (a) => a.invoiceAPI.searchCustomers(),
      'GET',
      '/invoices/customers/search',
      null,
    ],
    [
      'a customer export',
      (a) => a.customerAPI.exportCsv({ status: '', tags: ['a', 'b'], q: null }),
      'POST',
      '/buyers/export?tags=a%2Cb',
      null,
    ],
    [
      'an export without filters',
      (a) => a.customerAPI.exportCsv({ status: '' }),
      'POST',
      '/buyers/export',
      null,
    ],
  ])('%s', async (_label, call, method, target, body) => {
    answer(method, target.split('?')[0] ?? target, 200, {});
    await call(api);
    expect(sent()).toEqual({ method, target, body });
  });
});

describe('reshaped answers', () => {
  it('yields an empty list of print templates when the body has none', async () => {
    answer('GET', '/sellers/me/print-templates', 200, { total: 0 });
    await expect(api.printTemplateAPI.list()).resolves.toEqual([]);
  });

  it('yields the notification items and counts as numbers', async () => {
    answer('GET', '/sellers/me/notifications', 200, { items: [{ _id: 'n1' }], unread_count: '3' });
    answer('POST', '/sellers/me/notifications/mark-read', 200, {});
    await expect(api.notificationsAPI.list()).resolves.toEqual({
      items: [{ _id: 'n1' }],
      unread_count: 3,
    });
    await expect(api.notificationsAPI.markRead({ ids: ['n1'] })).resolves.toEqual({
      modified: 0,
      unread_count: 0,
    });
  });

  it('yields the menus list or the whole body', async () => {
    answer('GET', '/menus', 200, { menus: [{ _id: 'm1' }] });
    await expect(api.menuAPI.list()).resolves.toEqual([{ _id: 'm1' }]);
    answer('GET', '/menus', 200, [{ _id: 'm2' }]);
    await expect(api.menuAPI.list()).resolves.toEqual([{ _id: 'm2' }]);
  });
});

describe('priceListAPI.duplicate', () => {
  it('creates an inactive copy named "(Copy)" with the same rules and plain ids', async () => {
    answer('GET', '/price-lists/pl1', 200, {
      _id: { $oid: 'pl1' },
      name: 'Wholesale',
      is_active: true,
      valid_from: '2025-01-01',
      valid_to: null,
      specific_buyers: [{ $oid: 'b1' }, 'b2'],
      rules: [
        {
          _id: 'r1',
          product_id: { $oid: 'p1' },
          adjustment_type: 'percent',
          adjustment_value: 10,
          min_quantity: 6,
        },
      ],
    });
    answer('POST', '/price-lists', 201, { _id: 'pl2' });

    const response = await api.priceListAPI.duplicate('pl1');

    expect(response.status).toBe(201);
    expect(sent(1)).toEqual({
      method: 'POST',
      target: '/price-lists',
      body: {
        name: 'Wholesale (Copy)',
        is_active: false,
        valid_from: '2025-01-01',
        valid_to: null,
        customer_tags: [],
        specific_buyers: ['b1', 'b2'],
        rules: [
          { product_id: 'p1', adjustment_type: 'percent', adjustment_value: 10, min_quantity: 6 },
        ],
      },
    });
  });
});

describe('mediaAPI.upload', () => {
  const file = () => new File(['png'], 'banner.png', { type: 'image/png' });

  it('makes a media record from an answer without an asset and sets its alt text', async () => {
    answer('POST', '/storage/upload', 200, { uuid: 'm1', url: 'https://cdn/banner.png' });
    answer('PATCH', '/sellers/me/media/m1', 200, { _id: 'm1', alt: 'Sale banner' });
    await expect(api.mediaAPI.upload(file(), 'Sale banner')).resolves.toEqual({
      _id: 'm1',
      alt: 'Sale banner',
    });
    expect(sent(0).target).toBe('/storage/upload?container=theme-assets');
  });

  it('returns the record as it was when setting the alt text fails', async () => {
    answer('POST', '/storage/upload', 200, { asset: { _id: 'm1', blob_url: 'b' } });
    answer('PATCH', '/sellers/me/media/m1', 500, { error: 'boom' });
    await expect(api.mediaAPI.upload(file(), 'alt')).resolves.toEqual({ _id: 'm1', blob_url: 'b' });
  });
});

describe('product write-through', () => {
  type Tables = typeof import('../tables/syncTables');
  let tables: Tables;

  beforeEach(async () => {
    tables = await import('../tables/syncTables');
    tables
      .getTableStore('products')
      .applyRows([
        { _id: 'p1', title: 'Unga 2kg', price: 200, stock: 9, updated_at: '2025-03-01T00:00:00Z' },
      ]);
  });

  it('lays the saved fields and the answer over the cached product', async () => {
    answer('PUT', '/products/p1', 200, {
      _id: 'p1',
      price: 210,
      updated_at: '2025-03-04T00:00:00Z',
    });
    await api.productAPI.update('p1', { price: 210, stock: 8 });
    expect(tables.readTable('products')).toEqual([
      { _id: 'p1', title: 'Unga 2kg', price: 210, stock: 8, updated_at: '2025-03-04T00:00:00Z' },
    ]);
  });

  it('reads a product back when the answer is not a product', async () => {
    answer('PUT', '/products/p1', 200, { ok: true });
    answer('GET', '/products/p1', 200, { product: { _id: 'p1', title: 'Unga 2kg', price: 215 } });
    await api.productAPI.update('p1', { price: 210 });
    await vi.waitFor(() => {
      expect(tables.readTable('products')[0]).toMatchObject({ price: 215 });
    });
  });

  it('leaves the cache alone when the session ended while the save was in flight', async () => {
    const slow = deferred<Response>();
    harness.backend.on('DELETE', '/products/p1', () => slow.promise);
    const saving = api.productAPI.delete('p1');
    await vi.waitFor(() => {
      expect(harness.backend.requests).toHaveLength(1);
    });
    await tables.clearAllTables();
    tables.getTableStore('products').applyRows([{ _id: 'p1', title: 'next session' }]);

    slow.resolve(jsonResponse(200, { deleted: true }));

    await expect(saving).resolves.toMatchObject({ status: 200 });
    expect(tables.readTable('products')).toEqual([{ _id: 'p1', title: 'next session' }]);
  });

  it('fails a create whose answer carries no id', async () => {
    answer('POST', '/products', 201, { ok: true });
    await expect(api.productAPI.create({ title: 'Sugar' })).rejects.toThrow(
      'Saved product response is missing its ID',
    );
  });
});
