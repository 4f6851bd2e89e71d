import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError';
import { useFakeClock } from '../testing/fakeClock';
import { createMemoryKeyValueStore } from '../testing/memoryStores';

type Outbox = typeof import('./outbox');
type Edits = typeof import('./offlineEdits');
type Tables = typeof import('../tables/syncTables');

let outbox: Outbox;
let edits: Edits;
let tables: Tables;

beforeEach(async () => {
  vi.resetModules();
  (await import('../storage/syncStorage')).setSyncKeyValueStore(createMemoryKeyValueStore());
  outbox = await import('./outbox');
  edits = await import('./offlineEdits');
  tables = await import('../tables/syncTables');
  useFakeClock(Date.parse('2025-03-04T09:00:00.000Z'));
});

afterEach(() => {
  vi.useRealTimers();
});

describe('offline product and customer edits', () => {
  it('queues only the product fields of an edit and names them', async () => {
    const taken = await edits.saveProductEditOffline('p1', {
      price: 120,
      color: 'red',
      sku: undefined,
      barcode: null,
    });
    expect(taken).toEqual(['price', 'barcode']);
    expect(outbox.outboxSnapshot()[0]?.row).toEqual({
      _id: 'p1',
      price: 120,
      barcode: null,
      updated_at: '2025-03-04T09:00:00.000Z',
    });
  });

  it('keeps the cached product fields that the edit did not touch', async () => {
    tables
      .getTableStore('products')
      .applyRows([{ _id: 'p1', title: 'Unga 2kg', price: 200, stock: 9 }]);
    await edits.saveProductEditOffline('p1', { stock: 8 });
    expect(tables.readTable('products')).toEqual([
      {
        _id: 'p1',
        title: 'Unga 2kg',
        price: 200,
        stock: 8,
        updated_at: '2025-03-04T09:00:00.000Z',
      },
    ]);
  });

  it('queues a new customer with a trimmed lower-case e-mail and a fresh object id', async () => {
    const { customerId } = await edits.createCustomerOffline({
      email: '  Amina.W@Example.CO.KE ',
      first_name: 'Amina',
      loyalty_points: 5,
    });
    expect(customerId).toMatch(/^[0-9a-f]{24}$/);
    expect(outbox.outboxSnapshot()[0]?.row).toEqual({
      _id: customerId,
      email: 'amina.w@example.co.ke',
      first_name: 'Amina',
      created_at: '2025-03-04T09:00:00.000Z',
      updated_at: '2025-03-04T09:00:00.000Z',
    });
  });

  it.each([['   '], [''], [undefined]])(
    'refuses a new customer whose e-mail is %j and queues nothing',
    async (email) => {
      await expect(edits.createCustomerOffline({ email, first_name: 'Amina' })).rejects.toThrow(
        'customer email is required',
      );
      expect(outbox.outboxSize()).toBe(0);
    },
  );

  it("keeps a row's own updated_at and uses the caller's mutation id", async () => {
    const entry = await edits.enqueueUpsert(
      'customers',
      { _id: 'c1', updated_at: '2025-01-01T00:00:00Z' },
      { mutationId: 'given' },
    );
    expect(entry).toMatchObject({ id: 'given', row: { updated_at: '2025-01-01T00:00:00Z' } });
  });
});

describe('canSellOffline', () => {
  it.each([
    [undefined, true],
    [null, true],
    ['', true],
    ['   ', true],
    ['P051234567X', false],
  ])('with the buyer PIN %j is %s', (buyerKraPin, expected) => {
    expect(edits.canSellOffline({ buyerKraPin })).toBe(expected);
  });
});

describe('isNetworkError', () => {
  const answered = new ApiError('Request failed with status code 500', {
    kind: 'http',
    method: 'GET',
    url: '/orders',
    response: { status: 500, headers: new Headers(), data: { error: 'boom' } },
  });
  const unanswered = new ApiError('Network Error', {
    kind: 'network',
    method: 'GET',
    url: '/orders',
  });

  it.each([
    ['an error without a response', true, unanswered],
    [
      'a forced-offline refusal',
      true,
      new ApiError('Offline mode is on', { kind: 'offline', method: 'GET', url: '/x' }),
    ],
    ['an error with a response', false, answered],
    ['no error at all', false, undefined],
  ])('for %s is %s', (_label, expected, error) => {
    expect(edits.isNetworkError(error)).toBe(expected);
  });
});
