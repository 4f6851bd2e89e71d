import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../../core/testing/apiHarness';
import { deferred, jsonResponse } from '../../core/testing/fakeBackend';

type StoreModule = typeof import('./abandonedCheckoutsStore');

let harness: Harness;
let store: StoreModule;

const hex = (n: number) => n.toString(16).padStart(24, '0');

function row(n: number, fields: Record<string, unknown> = {}) {
  return {
    _id: hex(n),
    order_number: `#${1000 + n}`,
    total: n * 10,
    items: [],
    created_at: new Date(Date.UTC(2026, 2, 1, 8, n)).toISOString(),
    shipping_address: { full_name: `Shopper ${n}`, email: `s${n}@shop.ke` },
    ...fields,
  };
}

const state = () => store.useAbandonedCheckoutsStore.getState();
const ids = () => state().checkouts.map((checkout) => checkout._id);
const sentIds = () =>
  state()
    .checkouts.filter((checkout) => checkout.recovery_email_sent === true)
    .map((checkout) => checkout._id);

async function until(condition: () => boolean): Promise<void> {
  for (let tries = 0; tries < 200; tries += 1) {
    if (condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  throw new Error('The condition never held');
}

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = await import('./abandonedCheckoutsStore');
  store.resetAbandonedCheckouts();
});

describe('loading pages', () => {
  it('asks for pages of 20 and appends a later page once per checkout', async () => {
    harness.backend.on('GET', '/orders/abandoned', (request) =>
      request.url.searchParams.get('page') === '1'
        ? jsonResponse(200, { checkouts: [row(1), row(2)], total: 4 })
        : // A newer checkout pushed #2 down onto page 2 while the pages were read.
          jsonResponse(200, { checkouts: [row(2), row(3)], total: 4 }),
    );
    await store.loadCheckouts();
    await store.loadMoreCheckouts();
    expect(ids()).toEqual([hex(1), hex(2), hex(3)]);
    expect(state()).toMatchObject({ page: 2, total: 4, loading: false, loadingMore: false });
    const asked = harness.backend
      .requestsTo('GET', '/orders/abandoned')
      .map((request) => Object.fromEntries(request.url.searchParams));
    expect(asked).toEqual([
      { page: '1', limit: '20' },
      { page: '2', limit: '20' },
    ]);
  });

  it('asks for no further page once every checkout is loaded', async () => {
    harness.backend.on('GET', '/orders/abandoned', () =>
      jsonResponse(200, { checkouts: [row(1), row(2)], total: 2 }),
    );
    await store.loadCheckouts();
    await store.loadMoreCheckouts();
    expect(harness.backend.requestsTo('GET', '/orders/abandoned')).toHaveLength(1);
  });

  it('keeps the rows shown when a refresh fails', async () => {
    harness.backend.on('GET', '/orders/abandoned', () =>
      jsonResponse(200, { checkouts: [row(1)], total: 1 }),
    );
    await store.loadCheckouts();
    harness.backend.on('GET', '/orders/abandoned', () => jsonResponse(500, { error: 'boom' }));
    await store.refreshCheckouts();
    expect(ids()).toEqual([hex(1)]);
    expect(state()).toMatchObject({ loading: false, refreshing: false });
  });
});

describe('recovery e-mails', () => {
  beforeEach(async () => {
    harness.backend.on('GET', '/orders/abandoned', () =>
      jsonResponse(200, {
        checkouts: [row(1), row(2, { recovery_email_sent: true }), row(3)],
        total: 3,
      }),
    );
    await store.loadCheckouts();
  });

  it('marks the row sent while its button is busy, and leaves it unsent on a failure', async () => {
    const answer = deferred<Response>();
    harness.backend.on('POST', `/orders/${hex(1)}/send-recovery`, () => answer.promise);
    harness.backend.on('POST', `/orders/${hex(3)}/send-recovery`, () =>
      jsonResponse(400, { error: 'Checkout #1003 has no e-mail address' }),
    );
    const sending = store.sendRecovery(hex(1));
    expect(state().sending.has(hex(1))).toBe(true);
    answer.resolve(jsonResponse(200, { success: true }));
    expect(await sending).toBe(true);
    expect(await store.sendRecovery(hex(3))).toBe(false);
    expect(sentIds()).toEqual([hex(1), hex(2)]);
    expect(state().checkouts[0]?.recovery_email_sent_at).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(state().sending.size).toBe(0);
  });

  it('sends the bulk recovery one after another, skipping rows already sent', async () => {
    const first = deferred<Response>();
    harness.backend.on('POST', `/orders/${hex(1)}/send-recovery`, () => first.promise);
    harness.backend.on('POST', `/orders/${hex(3)}/send-recovery`, () =>
      jsonResponse(200, { success: true }),
    );
    store.toggleAllShown(state().checkouts);
    const bulk = store.sendRecoveryToSelected();
    await until(() => harness.backend.requests.some((request) => request.method === 'POST'));
    // The second e-mail waits for the first.
    expect(harness.backend.requestsTo('POST', `/orders/${hex(3)}/send-recovery`)).toHaveLength(0);
    first.resolve(jsonResponse(200, { success: true }));
    await bulk;
    const posts = harness.backend.requests.filter((request) => request.method === 'POST');
    expect(posts.map((request) => request.path)).toEqual([
      `/orders/${hex(1)}/send-recovery`,
      `/orders/${hex(3)}/send-recovery`,
    ]);
    expect(sentIds()).toEqual([hex(1), hex(2), hex(3)]);
    expect(state().selected.size).toBe(0);
  });
});
