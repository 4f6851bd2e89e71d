import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshConsole, type Harness } from '../../core/testing/apiHarness';
import { deferred, jsonResponse } from '../../core/testing/fakeBackend';

type StoreModule = typeof import('./draftsStore');

let harness: Harness;
let store: StoreModule;
/** What GET /orders answers, by page number. */
let pages: Record<string, { ids: number[]; total: number }>;

const hex = (n: number) => n.toString(16).padStart(24, '0');
const row = (n: number) => ({ _id: hex(n), order_number: `#${n}`, total: 10, items: [] });
const ids = () => store.useDraftsStore.getState().drafts.map((draft) => draft._id);
const total = () => store.useDraftsStore.getState().total;

beforeEach(async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = await import('./draftsStore');
  pages = { '1': { ids: [1, 2, 3], total: 4 }, '2': { ids: [3, 4], total: 4 } };
  harness.backend.on('GET', '/orders', (request) => {
    const page = pages[request.url.searchParams.get('page') ?? ''];
    if (page === undefined) return jsonResponse(500, { error: 'no such page' });
    return jsonResponse(200, { orders: page.ids.map(row), total: page.total });
  });
  store.resetDrafts();
});

describe('loading drafts', () => {
  it('asks for 20 drafts a page', async () => {
    await store.loadDrafts(1);
    const [request] = harness.backend.requestsTo('GET', '/orders');
    expect(request?.url.search).toBe('?page=1&limit=20&status=draft');
  });

  it('drops a draft the backend no longer lists when page 1 is read again', async () => {
    await store.loadDrafts(1);
    store.loadMoreDrafts();
    await vi.waitFor(() => {
      expect(ids()).toEqual([hex(1), hex(2), hex(3), hex(4)]);
    });
    // Draft 2 was completed on the create-order screen meanwhile.
    pages = { '1': { ids: [1, 3, 4], total: 3 } };
    await store.loadDrafts(1);
    expect(ids()).toEqual([hex(1), hex(3), hex(4)]);
    expect(total()).toBe(3);
  });

  it('shows a row that moved onto the next page once', async () => {
    await store.loadDrafts(1);
    store.loadMoreDrafts();
    await vi.waitFor(() => {
      expect(store.useDraftsStore.getState().page).toBe(2);
    });
    expect(ids()).toEqual([hex(1), hex(2), hex(3), hex(4)]);
    // Everything is loaded: no third page is asked for.
    store.loadMoreDrafts();
    expect(harness.backend.requestsTo('GET', '/orders')).toHaveLength(2);
  });

  it('offers a retry when nothing could be loaded, and keeps what is shown otherwise', async () => {
    harness.backend.offline = true;
    await store.loadDrafts(1);
    expect(store.useDraftsStore.getState()).toMatchObject({ loading: false, loadError: true });

    harness.backend.offline = false;
    const retry = store.loadDrafts(1);
    // Loading again, not an empty list, while the retry is on its way.
    expect(store.useDraftsStore.getState()).toMatchObject({ loading: true, loadError: false });
    await retry;
    expect(store.useDraftsStore.getState().loading).toBe(false);
    harness.backend.offline = true;
    await store.loadDrafts(1);
    expect(ids()).toEqual([hex(1), hex(2), hex(3)]);
    expect(store.useDraftsStore.getState().loadError).toBe(false);
  });
});

describe('deleting a draft', () => {
  beforeEach(async () => {
    await store.loadDrafts(1);
  });

  it('takes it off the list and the total at once', async () => {
    harness.backend.on('DELETE', `/orders/${hex(2)}`, () => jsonResponse(200, { success: true }));
    const pending = store.deleteDraft(row(2));
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(total()).toBe(3);
    expect(await pending).toBe(true);
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(total()).toBe(3);
  });

  it.each([
    ['the backend refuses', () => jsonResponse(409, { error: 'not a draft' })],
    [
      'the network fails',
      () => {
        throw new TypeError('fetch failed');
      },
    ],
  ])('puts it back in its place when %s', async (_name, answer) => {
    harness.backend.on('DELETE', `/orders/${hex(2)}`, answer);
    const pending = store.deleteDraft(row(2));
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(await pending).toBe(false);
    expect(ids()).toEqual([hex(1), hex(2), hex(3)]);
    expect(total()).toBe(4);
  });

  it('leaves a draft gone that the backend no longer has', async () => {
    // No DELETE route: the fake answers 404, as for a draft deleted on another device.
    expect(await store.deleteDraft(row(2))).toBe(true);
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(total()).toBe(3);
  });

  it('does not bring it back from a page read while the delete is on its way', async () => {
    const answer = deferred<Response>();
    harness.backend.on('DELETE', `/orders/${hex(2)}`, () => answer.promise);
    const pending = store.deleteDraft(row(2));
    await store.loadDrafts(1);
    expect(ids()).toEqual([hex(1), hex(3)]);
    expect(total()).toBe(3);
    answer.resolve(jsonResponse(200, { success: true }));
    expect(await pending).toBe(true);
    expect(ids()).toEqual([hex(1), hex(3)]);
  });
});
