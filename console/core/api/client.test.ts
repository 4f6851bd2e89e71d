import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { deferred, jsonResponse, TEST_BASE_URL } from '../testing/fakeBackend';
import { useFakeClock } from '../testing/fakeClock';
import { tokenExpiringIn } from '../testing/tokens';

type Api = typeof import('./index');

let harness: Harness;
let api: Api;

beforeEach(async () => {
  harness = await freshConsole();
  api = await import('./index');
});

afterEach(() => {
  vi.useRealTimers();
});

function signIn(token: string): void {
  harness.localStorage.setItem('auth_token', token);
}

async function failure(call: Promise<unknown>) {
  try {
    await call;
  } catch (error) {
    return error as import('./apiError').ApiError;
  }
  throw new Error('the call succeeded');
}

describe('requests', () => {
  it('sends JSON with the stored bearer token, read anew for every request', async () => {
    harness.backend
      .on('POST', '/orders/seller', (request) => jsonResponse(201, { echo: request.body }))
      .on('GET', '/orders', () => jsonResponse(200, { orders: [], total: 0 }));
    signIn('token-1');
    const response = await api.orderAPI.create({ items: [], note: 'walk-in' });
    signIn('token-2');
    await api.orderAPI.list({ page: 1, tags: ['a', 'b'], search: null });

    const [create, list] = harness.backend.requests;
    expect(response).toMatchObject({ status: 201, data: { echo: { items: [], note: 'walk-in' } } });
    expect(create?.headers.get('Authorization')).toBe('Bearer token-1');
    expect(create?.headers.get('Content-Type')).toBe('application/json');
    expect(list?.headers.get('Authorization')).toBe('Bearer token-2');
    expect(list?.url.search).toBe('?page=1&tags=a%2Cb');
  });

  it('exposes the status and body of an error answer', async () => {
    harness.backend.on('POST', '/auth/login', () =>
      jsonResponse(422, { error: 'Invalid email or password', error_code: 'bad_credentials' }),
    );
    const error = await failure(api.authAPI.login({ email: 'a@b.co', password: 'x' }));
    expect(error.response?.status).toBe(422);
    expect(error.response?.data).toEqual({
      error: 'Invalid email or password',
      error_code: 'bad_credentials',
    });
    expect(api.apiErrorText(error, 'Login failed. Please try again.')).toBe(
      'Invalid email or password',
    );
  });

  it.each([
    ['the network is down', 'network'],
    ['the backend never answers', 'timeout'],
  ])('fails without a response when %s', async (_label, kind) => {
    useFakeClock();
    if (kind === 'network') harness.backend.offline = true;
    harness.backend.on('GET', '/orders', () => deferred<Response>().promise);
    const call = failure(api.orderAPI.list());
    await vi.advanceTimersByTimeAsync(10_000);
    const error = await call;
    expect(error.kind).toBe(kind);
    expect(error.response).toBeUndefined();
  });

  it('gives a slow operation its own time-out', async () => {
    useFakeClock();
    harness.backend.on('GET', '/sellers/me/domains/search', () => deferred<Response>().promise);
    const call = failure(api.sellerAPI.searchDomains('duka'));
    await vi.advanceTimersByTimeAsync(29_999);
    expect(harness.backend.requests[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await call).kind).toBe('timeout');
    // The time-out ends the connection too, not only the promise.
    expect(harness.backend.requests[0]?.signal?.aborted).toBe(true);
  });

  it('lets fetch write the multipart header of an upload, to the seller-assets container', async () => {
    harness.backend.on('POST', '/storage/upload', () => jsonResponse(200, { url: 'u' }));
    const form = new FormData();
    form.append('file', new Blob(['png']), 'logo.png');
    await api.storageAPI.upload(form, 'product-images');
    const [upload] = harness.backend.requests;
    expect(upload?.url.searchParams.get('container')).toBe('seller-assets');
    expect(upload?.body).toBe(form);
    expect(upload?.headers.has('Content-Type')).toBe(false);
  });
});

describe('forced offline mode', () => {
  it('sends sign-in requests but refuses every other call without sending it', async () => {
    harness.backend.on('POST', '/auth/login', () => jsonResponse(200, { token: 't' }));
    (await import('../storage/forcedOffline')).setForcedOffline(true);

    await expect(api.authAPI.login({ email: 'a@b.co', password: 'x' })).resolves.toMatchObject({
      status: 200,
    });
    const error = await failure(api.orderAPI.list());
    expect(error.message).toBe('Offline mode is on');
    expect(error.response).toBeUndefined();
    expect(harness.backend.requests.map((request) => request.path)).toEqual(['/auth/login']);
  });

  it('waits for the stored switch before the first request', async () => {
    await harness.syncStore.set('kovrin.sync.forced_offline', 'true');
    const error = await failure(api.orderAPI.list());
    expect(error.message).toBe('Offline mode is on');
    expect(harness.backend.requests).toEqual([]);
  });
});

describe('an expired session', () => {
  const hourAgo = () => tokenExpiringIn(-3_600_000);
  const hourAhead = () => tokenExpiringIn(3_600_000);

  it.each([
    ['GET /orders with a token expired an hour ago', true, 'GET', '/orders', hourAgo],
    ['GET /orders with a token valid for an hour', false, 'GET', '/orders', hourAhead],
    ['POST /auth/login with an expired token', false, 'POST', '/auth/login', hourAgo],
    ['GET /orders sent without a token', false, 'GET', '/orders', () => null],
  ])(
    '401 on %s calls the unauthorized callback: %s',
    async (_label, called, method, path, token) => {
      harness.backend.on(method, path, () => jsonResponse(401, { error: 'Unauthorized' }));
      const stored = token();
      if (stored !== null) signIn(stored);
      const onUnauthorized = vi.fn();
      api.setOnUnauthorized(onUnauthorized);

      const call = method === 'GET' ? api.orderAPI.list() : api.authAPI.login({});
      const error = await failure(call);

      expect(error.response?.status).toBe(401);
      expect(onUnauthorized).toHaveBeenCalledTimes(called ? 1 : 0);
    },
  );

  it('keeps only the last registered callback', async () => {
    harness.backend.on('GET', '/orders', () => jsonResponse(401, {}));
    signIn(tokenExpiringIn(-60_000));
    const first = vi.fn();
    const second = vi.fn();
    api.setOnUnauthorized(first);
    api.setOnUnauthorized(second);
    await failure(api.orderAPI.list());
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });
});

describe('the cap on requests in flight', () => {
  const hanging = () => deferred<Response>().promise;

  async function fillTheCap(): Promise<{ answers: ReturnType<typeof deferred<Response>>[] }> {
    const answers = Array.from({ length: client.MAX_CONCURRENT_REQUESTS }, () =>
      deferred<Response>(),
    );
    const waiting = [...answers];
    harness.backend.on('GET', '/orders', () => waiting.shift()?.promise ?? hanging());
    // Left hanging longer than anything waits for them, or answered by the test.
    answers.forEach(() => {
      api.api.get('/orders', { timeout: 60_000 }).catch(() => undefined);
    });
    await vi.advanceTimersByTimeAsync(0);
    return { answers };
  }

  let client: typeof import('./client');
  beforeEach(async () => {
    useFakeClock();
    client = await import('./client');
  });

  it('holds one more ordinary request back while the sync engine still gets through', async () => {
    await fillTheCap();
    harness.backend.on('POST', '/sync/push', () => jsonResponse(200, { results: [] }));
    const held = failure(api.api.get('/sellers/me'));
    const { syncRequest } = await import('../sync/syncRequest');
    const push = await syncRequest(
      {
        fetch: harness.backend.fetch,
        getToken: () => Promise.resolve('token-1'),
        inFlight: new Set(),
        timeoutMs: 20_000,
      },
      `${TEST_BASE_URL}/sync/push`,
      { method: 'POST', body: '{"mutations":[]}' },
    );
    expect(push.status).toBe(200);
    expect(harness.backend.requestsTo('GET', '/sellers/me')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(client.MAX_QUEUE_WAIT_MS);
    await held;
  });

  it('sends a waiting request as soon as one in flight is answered', async () => {
    const { answers } = await fillTheCap();
    harness.backend.on('GET', '/sellers/me', () => jsonResponse(200, { _id: 's1' }));
    const held = api.api.get('/sellers/me');
    await vi.advanceTimersByTimeAsync(1_000);
    expect(harness.backend.requestsTo('GET', '/sellers/me')).toHaveLength(0);
    answers[0]?.resolve(jsonResponse(200, { orders: [], total: 0 }));
    expect((await held).data).toEqual({ _id: 's1' });
  });

  it('fails a request that found no free place in time as a network error, unsent', async () => {
    await fillTheCap();
    const held = failure(api.api.get('/sellers/me'));
    await vi.advanceTimersByTimeAsync(client.MAX_QUEUE_WAIT_MS);
    const error = await held;
    expect(error.kind).toBe('network');
    expect(error.url).toContain('/sellers/me');
    expect(harness.backend.requestsTo('GET', '/sellers/me')).toHaveLength(0);
  });
});
