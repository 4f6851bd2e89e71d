import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import {
  deferred,
  jsonResponse,
  sseStream,
  TEST_BASE_URL,
  type Handler,
} from '../testing/fakeBackend';
import { fakeEventSources, type OpeningFakeEventSource } from '../testing/fakeEventSource';
import { useFakeClock } from '../testing/fakeClock';
import type { SubscribeNetworkBack } from '../platform/connectivity';
import type { FetchFn, OpenEventSource } from '../platform/network';

type Engine = typeof import('./engine');
type Outbox = typeof import('../outbox/outbox');
type Tables = typeof import('../tables/syncTables');

let harness: Harness;
let engine: Engine;
let outbox: Outbox;
let tables: Tables;
let notify: ReturnType<typeof vi.fn<(title: string, body: string) => void>>;
let sources: ReturnType<typeof fakeEventSources>;
let openingSources: ReturnType<typeof fakeEventSources<OpeningFakeEventSource>>;
let token: string | null;

const SERVER_TIME = '2025-03-04T09:00:00.000Z';

beforeEach(async () => {
  harness = await freshConsole();
  engine = await import('./engine');
  outbox = await import('../outbox/outbox');
  tables = await import('../tables/syncTables');
  notify = vi.fn<(title: string, body: string) => void>();
  sources = fakeEventSources();
  openingSources = fakeEventSources<OpeningFakeEventSource>({ tellsOpen: true });
  token = 'token-1';
  useFakeClock(Date.parse(SERVER_TIME));
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness.backend
    .on('GET', '/sync/pull', () => pullPage({}))
    .on('POST', '/sync/push', (request) => pushAnswer(request.body, () => ({ status: 'ok' })))
    .on('GET', '/sync/stream', (request) => sseStream(request).response);
});

afterEach(async () => {
  await engine.stopSync();
  vi.useRealTimers();
});

function pullPage(changes: Record<string, unknown[]>, more: { next?: string } = {}): Response {
  return jsonResponse(200, {
    changes,
    server_time: SERVER_TIME,
    has_more: more.next !== undefined,
    next_cursor: more.next ?? '',
  });
}

interface Mutation {
  id: string;
  table: string;
  op: string;
  row: Record<string, unknown>;
}

function mutationsOf(body: unknown): Mutation[] {
  return (body as { mutations: Mutation[] }).mutations;
}

function pushAnswer(body: unknown, result: (mutation: Mutation) => object): Response {
  return jsonResponse(200, {
    results: mutationsOf(body).map((mutation) => ({ id: mutation.id, ...result(mutation) })),
  });
}

async function start(
  options: {
    openEventSource?: OpenEventSource | null;
    fetch?: FetchFn;
    networkBack?: SubscribeNetworkBack | null;
  } = {},
): Promise<void> {
  await engine.startSync({
    getToken: () => Promise.resolve(token),
    getBaseURL: () => TEST_BASE_URL,
    fetch: options.fetch ?? harness.backend.fetch,
    openEventSource: options.openEventSource === undefined ? sources.open : options.openEventSource,
    notify,
    networkBack: options.networkBack ?? null,
  });
}

const pulls = () => harness.backend.requestsTo('GET', '/sync/pull');
const pushes = () => harness.backend.requestsTo('POST', '/sync/push');
const status = () => engine.getSyncStatus();

async function queue(...ids: string[]): Promise<void> {
  for (const id of ids) {
    await outbox.enqueue({
      id: `m-${id}`,
      table: 'products',
      op: 'upsert',
      row: { _id: id, stock: 1 },
    });
  }
}

describe('pull', () => {
  it('sends the first pull without since when the cache is empty but the meta is not', async () => {
    await harness.syncStore.set(
      'kovrin.sync.meta',
      JSON.stringify({ lastPulledAt: '2025-01-01T00:00:00Z' }),
    );
    await start();
    expect(pulls()[0]?.url.searchParams.has('since')).toBe(false);
    expect(status().lastPulledAt).toBe(SERVER_TIME);
  });

  it('pulls only what changed since the last pull when the cache holds rows', async () => {
    await harness.syncStore.set(
      'kovrin.sync.meta',
      JSON.stringify({ lastPulledAt: '2025-01-01T00:00:00Z' }),
    );
    await harness.syncStore.set(
      'kovrin.sync.table.products',
      JSON.stringify({ rows: [{ _id: 'p1' }] }),
    );
    await start();
    expect(pulls()[0]?.url.searchParams.get('since')).toBe('2025-01-01T00:00:00Z');
  });

  it('goes on from its own last pull when another tab of the browser stored a later one', async () => {
    await start();
    // Another tab pulled later and stored its time in the storage all tabs share.
    await harness.syncStore.set(
      'kovrin.sync.meta',
      JSON.stringify({ lastPulledAt: '2025-03-04T09:30:00.000Z' }),
    );
    sources.latest()?.emit('change', JSON.stringify({ table: 'products' }));
    await vi.advanceTimersByTimeAsync(0);
    expect(pulls().map((request) => request.url.searchParams.get('since'))).toEqual([
      null,
      SERVER_TIME,
    ]);
  });

  it('follows the cursor, merges every page, ignores unknown tables and stores the server time', async () => {
    harness.backend.on('GET', '/sync/pull', (request) =>
      request.url.searchParams.get('cursor') === 'c2'
        ? pullPage({ orders: [{ _id: 'o1', updated_at: 'b' }] })
        : pullPage(
            { products: [{ _id: 'p1', updated_at: 'a' }], invoices: [{ _id: 'i1' }] },
            { next: 'c2' },
          ),
    );
    await start();
    expect(pulls().map((request) => request.url.searchParams.get('cursor'))).toEqual([null, 'c2']);
    expect(tables.readTable('products')).toEqual([{ _id: 'p1', updated_at: 'a' }]);
    expect(tables.readTable('orders')).toEqual([{ _id: 'o1', updated_at: 'b' }]);
    expect(JSON.parse(harness.syncStore.data.get('kovrin.sync.meta') ?? 'null')).toEqual({
      lastPulledAt: SERVER_TIME,
    });
  });

  it('stores the pulled rows before the position it pulled to', async () => {
    harness.backend.on('GET', '/sync/pull', () => pullPage({ orders: [{ _id: 'o1' }] }));
    const written: string[] = [];
    const set = harness.syncStore.set.bind(harness.syncStore);
    vi.spyOn(harness.syncStore, 'set').mockImplementation((key, text) => {
      written.push(key);
      return set(key, text);
    });
    const writeRows = harness.syncStore.rows.write.bind(harness.syncStore.rows);
    vi.spyOn(harness.syncStore.rows, 'write').mockImplementation((table, puts, deletes) => {
      written.push(`rows of ${table}`);
      return writeRows(table, puts, deletes);
    });
    await start();
    // No timer has run: the rows' write was not left to the table's debounce.
    expect(written.indexOf('rows of orders')).toBeGreaterThanOrEqual(0);
    expect(written.indexOf('rows of orders')).toBeLessThan(written.indexOf('kovrin.sync.meta'));
  });

  it.each<[string, Handler | 'offline', Partial<ReturnType<Engine['getSyncStatus']>>]>([
    ['a 401', () => jsonResponse(401, {}), { online: true, lastError: 'unauthorized' }],
    ['a server error', () => jsonResponse(500, {}), { online: false, lastError: 'pull HTTP 500' }],
    ['an unreadable body', () => new Response('<html>', { status: 200 }), { online: false }],
    ['no answer', 'offline', { online: false }],
  ])(
    'after %s keeps the pages merged so far and does not advance lastPulledAt',
    async (_label, page2, expected) => {
      harness.backend.on('GET', '/sync/pull', (request) => {
        if (request.url.searchParams.get('cursor') !== 'c2') {
          return pullPage({ products: [{ _id: 'p1' }] }, { next: 'c2' });
        }
        if (page2 === 'offline') throw new TypeError('fetch failed');
        return page2(request);
      });
      await start();
      expect(tables.readTable('products')).toEqual([{ _id: 'p1' }]);
      expect(status()).toMatchObject({ ...expected, syncing: false, lastPulledAt: null });
      expect(status().lastError).not.toBeNull();
      expect(harness.syncStore.data.has('kovrin.sync.meta')).toBe(false);
    },
  );

  it.each([
    ['a page as the backend writes it', '{"changes":{},"has_more":true,"next_cursor":"c2"}', 'c2'],
    ['trailing white space', '{"has_more":true,"next_cursor":"eyJhIjoxfQ=="}\n', 'eyJhIjoxfQ=='],
    ['the last page', '{"changes":{},"has_more":false,"next_cursor":""}', null],
    ['a cursor with an escape', '{"has_more":true,"next_cursor":"c\\"2"}', null],
    ['the fields in another order', '{"next_cursor":"c2","has_more":true}', null],
  ])('reads the next cursor off the end of %s', (_label, text, cursor) => {
    expect(engine.cursorAtEnd(text)).toBe(cursor);
  });

  it('pulls every page of an answer whose cursor is not at its end', async () => {
    harness.backend.on('GET', '/sync/pull', (request) => {
      const page = Number(request.url.searchParams.get('cursor') ?? '0');
      return jsonResponse(200, {
        next_cursor: page === 2 ? '' : String(page + 1),
        has_more: page !== 2,
        changes: { products: [{ _id: `p${page}` }] },
        server_time: SERVER_TIME,
      });
    });
    await start();
    expect(pulls().map((request) => request.url.searchParams.get('cursor'))).toEqual([
      null,
      '1',
      '2',
    ]);
    expect(tables.readTable('products')).toHaveLength(3);
  });

  it('merges a pull in batches that grow with the table, not one snapshot per page', async () => {
    harness.backend.on('GET', '/sync/pull', (request) => {
      const page = Number(request.url.searchParams.get('cursor') ?? '0');
      const rows = [{ _id: `p${page}`, updated_at: 'a' }];
      return page === 9
        ? pullPage({ products: rows })
        : pullPage({ products: rows }, { next: String(page + 1) });
    });
    const products = tables.getTableStore('products');
    const seen: number[] = [];
    products.subscribe(() => seen.push(products.getSnapshot().rows.size));

    await start();

    expect(pulls()).toHaveLength(10);
    // The first page at once, so a new till shows products; then each batch as large as
    // the table, and what is left at the end.
    expect(seen.filter((size, index) => size !== seen[index - 1])).toEqual([1, 2, 4, 8, 10]);
    expect(status()).toMatchObject({ lastPulledAt: SERVER_TIME, lastError: null });
  });

  it('goes on from the cursor after the page limit instead of recording a partial pull', async () => {
    harness.backend.on('GET', '/sync/pull', (request) => {
      const page = Number(request.url.searchParams.get('cursor') ?? '0');
      return page === 120
        ? pullPage({ products: [{ _id: `p${page}` }] })
        : pullPage({ products: [{ _id: `p${page}` }] }, { next: String(page + 1) });
    });
    const metaWrites: string[] = [];
    const set = harness.syncStore.set.bind(harness.syncStore);
    harness.syncStore.set = (key, value, options) => {
      if (key === 'kovrin.sync.meta') metaWrites.push(`${pulls().length}`);
      return set(key, value, options);
    };

    await start();
    await vi.advanceTimersByTimeAsync(0);

    expect(pulls()).toHaveLength(121);
    expect(pulls().filter((request) => !request.url.searchParams.has('cursor'))).toHaveLength(1);
    expect(metaWrites).toEqual(['121']);
    expect(tables.readTable('products')).toHaveLength(121);
  });
});

describe('start-up', () => {
  it('stops claiming to be online while the backend leaves the first pull unanswered', async () => {
    const hanging = deferred<Response>();
    harness.backend.on('GET', '/sync/pull', () => hanging.promise);
    const starting = start();
    await vi.advanceTimersByTimeAsync(engine.ANSWER_WAIT_MS - 1);
    expect(status()).toMatchObject({ online: true, syncing: true });

    await vi.advanceTimersByTimeAsync(1);
    expect(status()).toMatchObject({
      online: false,
      syncing: true,
      lastError: `no answer within ${engine.ANSWER_WAIT_MS} ms`,
    });

    // The answer, however late, puts it back online.
    hanging.resolve(pullPage({}));
    await starting;
    expect(status()).toMatchObject({ online: true, syncing: false, lastError: null });
  });

  it.each<[string, Handler, Partial<ReturnType<Engine['getSyncStatus']>>]>([
    ['an answer', () => pullPage({}), { online: true, lastError: null }],
    ['an error status', () => jsonResponse(500, {}), { online: false, lastError: 'pull HTTP 500' }],
  ])('keeps what %s in time said once the wait is over', async (_label, handler, expected) => {
    harness.backend.on('GET', '/sync/pull', handler);
    await start();
    await vi.advanceTimersByTimeAsync(engine.ANSWER_WAIT_MS * 2);
    expect(status()).toMatchObject(expected);
  });
});

describe('change events', () => {
  it('lead to one more pull however many arrive during a pull', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(0);
    const slow = deferred<Response>();
    harness.backend.on('GET', '/sync/pull', () => slow.promise);
    const source = sources.latest();

    source?.emit('change', '{"table":"orders"}');
    await vi.advanceTimersByTimeAsync(0);
    for (const table of ['orders', 'products', 'customers']) {
      source?.emit('change', JSON.stringify({ table }));
    }
    source?.emit('change', 'not json');
    harness.backend.on('GET', '/sync/pull', () => pullPage({}));
    slow.resolve(pullPage({}));
    await vi.advanceTimersByTimeAsync(30_000);

    expect(pulls()).toHaveLength(3);
  });
});

describe('push', () => {
  it('removes accepted and rejected entries, keeps the erring one, and pushes again at once', async () => {
    await queue('ok', 'rejected', 'error');
    harness.backend.on('POST', '/sync/push', (request) =>
      pushAnswer(request.body, (mutation) =>
        mutation.id === 'm-ok'
          ? { status: 'ok', server_row: { _id: 'ok', stock: 1, updated_at: 'z' } }
          : mutation.id === 'm-rejected'
            ? { status: 'rejected', reason: 'product is archived' }
            : { status: 'error', reason: 'database busy' },
      ),
    );
    await start();
    await vi.advanceTimersByTimeAsync(10);

    expect(pushes()).toHaveLength(2);
    // At once, not after the 2 s back-off.
    expect((pushes()[1]?.at ?? 0) - (pushes()[0]?.at ?? 0)).toBeLessThan(10);
    expect(mutationsOf(pushes()[1]?.body).map((mutation) => mutation.id)).toEqual(['m-error']);
    expect(outbox.outboxSnapshot()).toEqual([
      expect.objectContaining({ id: 'm-error', tries: 2, last_error: 'database busy' }),
    ]);
    expect(status()).toMatchObject({ pending: 1, online: true, lastError: 'database busy' });
    expect(tables.readTable('products').find((row) => row._id === 'ok')).toMatchObject({
      updated_at: 'z',
    });
  });

  it('replaces an offline sale with the server row and announces the sales that arrived', async () => {
    const { createOfflineOrder } = await import('../outbox/offlineOrder');
    const first = await createOfflineOrder({
      sellerId: 's1',
      items: [{ title: 'Unga', price: 200, quantity: 1 }],
    });
    await createOfflineOrder({
      sellerId: 's1',
      items: [{ title: 'Sugar', price: 150, quantity: 1 }],
    });
    await outbox.enqueue({ id: 'm-dup', table: 'orders', op: 'upsert', row: { _id: 'o-dup' } });
    harness.backend.on('POST', '/sync/push', (request) =>
      pushAnswer(request.body, (mutation) =>
        mutation.id === 'm-dup'
          ? { status: 'dedup' }
          : {
              status: 'ok',
              server_row: {
                ...mutation.row,
                _id: `server-${String(mutation.row._id)}`,
                etims_sync_status: 'pending',
                updated_at: '2025-03-04T09:00:01.000Z',
              },
            },
      ),
    );
    await start();
    await vi.advanceTimersByTimeAsync(0);

    const ids = tables.readTable('orders').map((row) => row._id);
    expect(ids).not.toContain(first.orderId);
    expect(ids).toContain(`server-${first.orderId}`);
    expect(ids).toHaveLength(3);
    expect(notify.mock.calls).toEqual([
      ['Offline sales synced', '2 sales reached the server - KRA receipts are being generated.'],
    ]);
    expect(outbox.outboxSize()).toBe(0);
  });

  it('keeps an edit made while its earlier version was being pushed, and sends it under a new id', async () => {
    const { saveProductEditOffline } = await import('../outbox/offlineEdits');
    await start();
    const answer = deferred<Response>();
    harness.backend.on('POST', '/sync/push', () => answer.promise);
    await saveProductEditOffline('p1', { price: 120 });
    await vi.advanceTimersByTimeAsync(0);
    const firstId = mutationsOf(pushes()[0]?.body)[0]?.id;

    await saveProductEditOffline('p1', { price: 130 });
    harness.backend.on('POST', '/sync/push', (request) =>
      pushAnswer(request.body, () => ({ status: 'ok' })),
    );
    answer.resolve(
      jsonResponse(200, {
        results: [
          {
            id: firstId,
            status: 'ok',
            server_row: { _id: 'p1', price: 120, updated_at: '2099-01-01' },
          },
        ],
      }),
    );
    await vi.advanceTimersByTimeAsync(0);

    const second = mutationsOf(pushes()[1]?.body);
    expect(second).toHaveLength(1);
    expect(second[0]?.row).toMatchObject({ _id: 'p1', price: 130 });
    expect(second[0]?.id).not.toBe(firstId);
    expect(tables.readTable('products')[0]).toMatchObject({ price: 130 });
    expect(outbox.outboxSize()).toBe(0);
  });

  it.each<[string, Handler, number, number[]]>([
    [
      'no answer',
      () => Promise.reject(new TypeError('fetch failed')),
      0,
      [2, 4, 8, 16, 32, 64, 128, 256, 300, 300],
    ],
    ['no answer within 20 s', () => deferred<Response>().promise, 20, [2, 4, 8, 16, 32, 64, 128]],
    [
      'an error result',
      (request) => pushAnswer(request.body, () => ({ status: 'error', reason: 'busy' })),
      0,
      [2, 4, 8, 16, 32, 64, 128, 256, 300, 300],
    ],
  ])(
    'retries a push that gets %s after a doubling delay up to 300 s',
    async (_label, handler, hangSeconds, delays) => {
      await queue('p1');
      harness.backend.on('POST', '/sync/push', handler);
      // The health check finds the backend as gone as the push does.
      harness.backend.on('GET', engine.HEALTH_CHECK_PATH, () => deferred<Response>().promise);
      await start();
      await vi.advanceTimersByTimeAsync(0);
      const firstAt = Date.now();

      const waited = delays.reduce((sum, delay) => sum + delay + hangSeconds, 0);
      await vi.advanceTimersByTimeAsync(waited * 1000);

      const sentAt = pushes().map((request) => request.at);
      const gaps = sentAt.slice(1).map((at, index) => (at - (sentAt[index] ?? 0)) / 1000);
      // Each attempt waits for its answer (or its time-out), then for the back-off.
      expect(gaps).toEqual(delays.map((delay) => delay + hangSeconds));
      expect(sentAt[0]).toBe(firstAt);
      expect(status().pending).toBe(1);
      expect(outbox.outboxSnapshot()[0]?.tries).toBe(
        hangSeconds > 0 ? delays.length : delays.length + 1,
      );
    },
  );
});

describe('recovery', () => {
  const healthChecks = () => harness.backend.requestsTo('GET', engine.HEALTH_CHECK_PATH);

  /** The backend behind a gateway that answers 503 (or holds every request) until it is up. */
  function flakyBackend(fault: 'status' | 'hold') {
    const state = { up: false, healthUp: false };
    const failing = () =>
      fault === 'status' ? jsonResponse(503, { error: 'gateway' }) : deferred<Response>().promise;
    harness.backend
      .on('GET', '/sync/pull', () => (state.up ? pullPage({}) : failing()))
      .on('POST', '/sync/push', (request) =>
        state.up ? pushAnswer(request.body, () => ({ status: 'ok' })) : failing(),
      )
      .on('GET', engine.HEALTH_CHECK_PATH, () =>
        state.up && state.healthUp ? jsonResponse(200, { unread_count: 0 }) : failing(),
      )
      .on('GET', '/sellers/me', () => jsonResponse(200, { _id: 'seller-1' }));
    return state;
  }

  it.each<[string, boolean, (signs: { networkBack: () => void }) => Promise<void>]>([
    [
      'an answer to any request',
      false,
      async () => {
        await (await import('../api/client')).api.get('/sellers/me');
      },
    ],
    [
      'the stream opening',
      false,
      async () => {
        openingSources.latest()?.open();
        await Promise.resolve();
      },
    ],
    [
      "the browser's network coming back",
      false,
      async (signs) => {
        signs.networkBack();
        await Promise.resolve();
      },
    ],
    ['a health check that is answered', true, () => Promise.resolve()],
  ])('ends a waiting push back-off and pushes at once on %s', async (_label, healthUp, sign) => {
    const backend = flakyBackend('status');
    await queue('p1');
    let networkBack: () => void = () => {
      throw new Error('the engine did not subscribe to the network coming back');
    };
    await start({
      openEventSource: openingSources.open,
      networkBack: (listener) => {
        networkBack = () => {
          listener();
        };
        return () => undefined;
      },
    });
    // Pushes at 0, 2, 6, 14 and 30 s, the next one not before 62 s.
    await vi.advanceTimersByTimeAsync(31_000);
    expect(pushes().map((push) => (push.at - (pushes()[0]?.at ?? 0)) / 1000)).toEqual([
      0, 2, 6, 14, 30,
    ]);
    expect(status().online).toBe(false);

    backend.up = true;
    backend.healthUp = healthUp;
    const before = pushes().length;
    const signAt = Date.now();
    await sign({
      networkBack: () => {
        networkBack();
      },
    });
    await vi.advanceTimersByTimeAsync(healthUp ? engine.HEALTH_CHECK_MAX_MS + 10 : 0);

    expect(pushes()).toHaveLength(before + 1);
    expect((pushes().at(-1)?.at ?? 0) - signAt).toBeLessThanOrEqual(
      healthUp ? engine.HEALTH_CHECK_MAX_MS + 10 : 0,
    );
    expect(status()).toMatchObject({ online: true, pending: 0, lastError: null });
  });

  it('says the backend cannot be reached when a push goes unanswered for a few seconds', async () => {
    await start();
    harness.backend
      .on('POST', '/sync/push', () => deferred<Response>().promise)
      .on('GET', engine.HEALTH_CHECK_PATH, () => deferred<Response>().promise);
    await queue('p1');
    await vi.advanceTimersByTimeAsync(engine.ANSWER_WAIT_MS - 1);
    expect(status()).toMatchObject({ online: true, syncing: true });
    await vi.advanceTimersByTimeAsync(1);
    expect(status()).toMatchObject({
      online: false,
      lastError: `no answer within ${engine.ANSWER_WAIT_MS} ms`,
    });
  });

  it('sends afresh the push and the stream that a dead link holds, once the backend is back', async () => {
    const backend = flakyBackend('hold');
    backend.up = true;
    await start({ openEventSource: openingSources.open });
    backend.up = false;
    openingSources.latest()?.open();
    await queue('p1');
    await vi.advanceTimersByTimeAsync(engine.ANSWER_WAIT_MS);
    expect(status().online).toBe(false);
    const held = pushes()[0];
    const heldStream = openingSources.latest();

    backend.up = true;
    backend.healthUp = true;
    const pullsBefore = pulls().length;
    await vi.advanceTimersByTimeAsync(engine.HEALTH_CHECK_MAX_MS);

    // Long before the held push's own time-out.
    expect(held?.signal?.aborted).toBe(true);
    expect(pushes()).toHaveLength(2);
    expect(status()).toMatchObject({ online: true, pending: 0 });
    expect(heldStream?.closed).toBe(true);
    expect(openingSources.latest()).not.toBe(heldStream);
    expect(pulls().length).toBeGreaterThan(pullsBefore);
    expect(healthChecks().length).toBeGreaterThan(0);
  });
});

describe('event stream', () => {
  it.each<[string, number[], 'eventsource' | 'http503' | 'eof']>([
    ['an event source that keeps failing', [2, 4, 8, 16, 30, 30], 'eventsource'],
    ['a streamed GET that keeps being refused', [2, 4, 8, 16, 30, 30], 'http503'],
    ['a streamed GET that connects and then ends', [2, 2, 2, 2], 'eof'],
  ])('reconnects %s after %j seconds', async (_label, delays, transport) => {
    const attempts: number[] = [];
    const openEventSource: OpenEventSource | null =
      transport === 'eventsource'
        ? (url) => {
            attempts.push(Date.now());
            const source = sources.open(url);
            queueMicrotask(() => {
              source.fail();
            });
            return source;
          }
        : null;
    harness.backend.on('GET', '/sync/stream', (request) => {
      attempts.push(Date.now());
      if (transport === 'http503') return jsonResponse(503, {});
      const stream = sseStream(request);
      stream.send(': hello\n\n');
      stream.end();
      return stream.response;
    });
    await start({ openEventSource });
    await vi.advanceTimersByTimeAsync(delays.reduce((sum, delay) => sum + delay, 0) * 1000);

    const gaps = attempts.slice(1).map((at, index) => (at - (attempts[index] ?? 0)) / 1000);
    expect(gaps).toEqual(delays);
    expect(status().streamConnected).toBe(false);
  });

  it('reconnects an event source that opens and is cut again after 2 s each time, and catches up', async () => {
    const attempts: number[] = [];
    await start({
      openEventSource: (url) => {
        attempts.push(Date.now());
        const source = openingSources.open(url);
        queueMicrotask(() => {
          source.open();
          source.fail();
        });
        return source;
      },
    });
    const pullsAtStart = pulls().length;
    await vi.advanceTimersByTimeAsync(4 * 2_000);

    const gaps = attempts.slice(1).map((at, index) => (at - (attempts[index] ?? 0)) / 1000);
    expect(gaps).toEqual([2, 2, 2, 2]);
    // Every reopening pulls what changed while the stream was down.
    expect(pulls().length - pullsAtStart).toBe(4);
  });

  it.each<[string, 'eventsource' | 'get']>([
    ['an event source', 'eventsource'],
    ['a streamed GET', 'get'],
  ])('gives up %s that the backend leaves unanswered, and connects again', async (_l, kind) => {
    const { STREAM_OPEN_TIMEOUT_MS, RECONNECT_FIRST_DELAY_MS } = await import('./eventStream');
    const attempts: { at: number; signal: AbortSignal | null }[] = [];
    harness.backend.on('GET', '/sync/stream', (request) => {
      attempts.push({ at: Date.now(), signal: request.signal });
      return deferred<Response>().promise;
    });
    await start({ openEventSource: kind === 'eventsource' ? openingSources.open : null });
    await vi.advanceTimersByTimeAsync(STREAM_OPEN_TIMEOUT_MS - 1);
    const first = openingSources.opened[0];
    expect(status().streamConnected).toBe(kind === 'eventsource');
    await vi.advanceTimersByTimeAsync(1 + RECONNECT_FIRST_DELAY_MS);

    if (kind === 'eventsource') {
      expect(first?.closed).toBe(true);
      expect(openingSources.opened).toHaveLength(2);
    } else {
      expect(attempts[0]?.signal?.aborted).toBe(true);
      expect(attempts).toHaveLength(2);
    }
  });

  it('pulls on a change event read from a streamed GET', async () => {
    let stream: ReturnType<typeof sseStream> | undefined;
    harness.backend.on('GET', '/sync/stream', (request) => {
      stream = sseStream(request);
      return stream.response;
    });
    await start({ openEventSource: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(status().streamConnected).toBe(true);
    const request = harness.backend.requestsTo('GET', '/sync/stream')[0];
    expect(request?.url.searchParams.get('token')).toBe('token-1');
    expect(request?.headers.get('Accept')).toBe('text/event-stream');

    stream?.send('event: change\ndata: {"table":"orders"}\n\n');
    await vi.advanceTimersByTimeAsync(0);
    expect(pulls()).toHaveLength(2);
  });

  it('is not opened, nor retried, without a token', async () => {
    token = null;
    await start();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(sources.opened).toEqual([]);
    expect(status().streamConnected).toBe(false);
  });
});

describe('forced offline mode', () => {
  it('closes the stream and stops all traffic, then pulls and reconnects when switched off', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(0);
    const firstSource = sources.latest();
    const before = harness.backend.requests.length;

    engine.setForcedOffline(true);
    await outbox.enqueue({ table: 'products', op: 'upsert', row: { _id: 'p1' } });
    await vi.advanceTimersByTimeAsync(180_000);

    expect(firstSource?.closed).toBe(true);
    expect(harness.backend.requests).toHaveLength(before);
    expect(status()).toMatchObject({ forcedOffline: true, online: false, streamConnected: false });

    engine.setForcedOffline(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(pulls()).toHaveLength(2);
    expect(pushes()).toHaveLength(1);
    expect(sources.opened).toHaveLength(2);
    expect(status()).toMatchObject({ forcedOffline: false, online: true, streamConnected: true });
  });

  it('starts without traffic when the stored switch is on', async () => {
    await harness.syncStore.set('kovrin.sync.forced_offline', 'true');
    await start();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(harness.backend.requests).toEqual([]);
    expect(status()).toMatchObject({ forcedOffline: true, online: false });
  });
});

describe('stopSync', () => {
  it('drops an answer that arrives after the stop', async () => {
    const late = deferred<Response>();
    harness.backend.on('GET', '/sync/pull', () => late.promise);
    // A network that hands over the answer even though the request was aborted.
    const deaf: FetchFn = (url, init) => harness.backend.fetch(url, { ...init, signal: null });
    const starting = start({ fetch: deaf });
    await vi.advanceTimersByTimeAsync(0);
    expect(pulls()).toHaveLength(1);

    const stopping = engine.stopSync();
    late.resolve(pullPage({ orders: [{ _id: 'o-old-session' }] }));
    await Promise.all([starting, stopping]);
    await vi.advanceTimersByTimeAsync(120_000);

    expect(tables.readTable('orders')).toEqual([]);
    expect(harness.syncStore.data.has('kovrin.sync.meta')).toBe(false);
    expect(status()).toMatchObject({ lastPulledAt: null, syncing: false, streamConnected: false });
    expect(pulls()).toHaveLength(1);
  });

  it('aborts requests in flight and ends the minute pull and the stream', async () => {
    await start();
    await vi.advanceTimersByTimeAsync(0);
    const hanging = deferred<Response>();
    harness.backend.on('GET', '/sync/pull', () => hanging.promise);
    await vi.advanceTimersByTimeAsync(60_000);
    const inFlight = pulls().at(-1);

    await engine.stopSync();
    const count = harness.backend.requests.length;
    await vi.advanceTimersByTimeAsync(600_000);

    expect(inFlight?.signal?.aborted).toBe(true);
    expect(sources.latest()?.closed).toBe(true);
    expect(harness.backend.requests).toHaveLength(count);
  });
});
