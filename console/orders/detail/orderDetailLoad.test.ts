import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { createOrderReloader, loadOrder, type OrderLoad } from './orderDetailLoad';

const ROW = { _id: 'o1', client_uuid: 'c1', order_number: 'OFF-AB12', total: 60, items: [] };

function answered(status: number): ApiError {
  return new ApiError(`Request failed with status ${status}`, {
    kind: 'http',
    method: 'GET',
    url: '/orders/o1',
    response: { status, headers: new Headers(), data: { error: 'Order not found' } },
  });
}

const unanswered = new ApiError('Network Error', {
  kind: 'network',
  method: 'GET',
  url: '/orders/o1',
});

describe('loading the order', () => {
  beforeEach(() => {
    // Each refusal is logged; the tests check what the screen is given instead.
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it.each([
    ['the order itself', ROW],
    ['an object holding it', { order: ROW }],
  ])('takes %s from the backend', async (_shape, body) => {
    const cachedRow = vi.fn();
    const result = await loadOrder('o1', { fetchOrder: () => Promise.resolve(body), cachedRow });
    expect(result).toMatchObject({
      kind: 'loaded',
      fromCache: false,
      order: { order_number: 'OFF-AB12' },
    });
    expect(cachedRow).not.toHaveBeenCalled();
  });

  it('falls back to the cached row when nothing answered', async () => {
    const result = await loadOrder('c1', {
      fetchOrder: () => Promise.reject(unanswered),
      cachedRow: (id) => Promise.resolve(id === 'c1' ? ROW : null),
    });
    expect(result).toMatchObject({ kind: 'loaded', fromCache: true, order: { _id: 'o1' } });
  });

  it.each([404, 500, 403])(
    'shows the error, not a cached copy, when the backend answered %i',
    async (status) => {
      const cachedRow = vi.fn(() => Promise.resolve(ROW));
      const result = await loadOrder('o1', {
        fetchOrder: () => Promise.reject(answered(status)),
        cachedRow,
      });
      expect(result).toEqual({ kind: 'failed' });
      expect(cachedRow).not.toHaveBeenCalled();
    },
  );

  it('fails when neither the backend nor the cache has a usable order', async () => {
    const offline = { fetchOrder: () => Promise.reject(unanswered) };
    expect(await loadOrder('o9', { ...offline, cachedRow: () => Promise.resolve(null) })).toEqual({
      kind: 'failed',
    });
    expect(
      await loadOrder('o1', {
        ...offline,
        cachedRow: () => Promise.resolve({ _id: 'o1', order_number: '1' }),
      }),
    ).toEqual({ kind: 'failed' });
    expect(
      await loadOrder('o1', {
        fetchOrder: () => Promise.resolve({ order: { _id: 'o1' } }),
        cachedRow: vi.fn(),
      }),
    ).toEqual({ kind: 'failed' });
  });
});

function deferred<T>() {
  const settle: { resolve?: (value: T) => void } = {};
  const promise = new Promise<T>((done) => {
    settle.resolve = done;
  });
  return { promise, resolve: (value: T) => settle.resolve?.(value) };
}

const loaded = (order_number: string): OrderLoad => ({
  kind: 'loaded',
  fromCache: false,
  order: { _id: 'o1', order_number, total: 1, items: [] },
});

describe('overlapping reloads', () => {
  it('apply only the latest started, even when an earlier one finishes last', async () => {
    const first = deferred<OrderLoad>();
    const second = deferred<OrderLoad>();
    const pending = [first, second];
    const applied: OrderLoad[] = [];
    const reloader = createOrderReloader(
      () => pending.shift()?.promise ?? Promise.reject(new Error('no more loads')),
      (result) => applied.push(result),
    );
    const older = reloader.reload();
    const newer = reloader.reload();
    second.resolve(loaded('after the change'));
    await newer;
    first.resolve(loaded('before the change'));
    await older;
    expect(applied).toEqual([loaded('after the change')]);
  });

  it('apply nothing once the screen has gone', async () => {
    const load = deferred<OrderLoad>();
    const apply = vi.fn();
    const reloader = createOrderReloader(() => load.promise, apply);
    const running = reloader.reload();
    reloader.dispose();
    load.resolve(loaded('late'));
    await running;
    expect(apply).not.toHaveBeenCalled();
  });
});
