import { beforeEach, describe, expect, it } from 'vitest';
import { freshConsole, type Harness } from '../testing/apiHarness';
import { deferred, jsonResponse, type RecordedRequest } from '../testing/fakeBackend';

type StoreModule = typeof import('./notificationsStore');

let harness: Harness;
let store: StoreModule['useNotificationsStore'];

beforeEach(async () => {
  harness = await freshConsole();
  harness.localStorage.setItem('auth_token', 'token-1');
  store = (await import('./notificationsStore')).useNotificationsStore;
});

/** `count` notifications, newest first, one minute apart, starting at `startMinute` back. */
function page(count: number, startMinute = 0) {
  return Array.from({ length: count }, (_, index) => {
    const minute = startMinute + index;
    return {
      _id: `n${minute}`,
      type: 'order_update',
      title: `Order ${minute}`,
      is_read: minute % 2 === 1,
      created_at: new Date(Date.UTC(2025, 2, 12, 9, 0) - minute * 60_000).toISOString(),
    };
  });
}

function serveInbox(answer: (request: RecordedRequest) => unknown) {
  harness.backend.on('GET', '/sellers/me/notifications', (request) =>
    jsonResponse(200, answer(request)),
  );
}

describe('paging', () => {
  it.each([
    [30, true],
    [29, false],
  ])('a first page of %i leaves hasMore %s', async (size, hasMore) => {
    serveInbox(() => ({ items: page(size), unread_count: 7 }));
    await store.getState().refresh();
    expect(store.getState()).toMatchObject({ hasMore, unreadCount: 7, isLoading: false });
    expect(store.getState().items).toHaveLength(size);
  });

  it('loads the next page before the last item’s time and stops after a short page', async () => {
    serveInbox((request) =>
      request.url.searchParams.has('before')
        ? { items: page(29, 30), unread_count: 5 }
        : { items: page(30), unread_count: 6 },
    );
    await store.getState().refresh();
    await store.getState().loadMore();
    const sent = harness.backend.requestsTo('GET', '/sellers/me/notifications');
    expect(sent.map((request) => request.url.search)).toEqual([
      '?limit=30',
      `?limit=30&before=${encodeURIComponent(page(30)[29]?.created_at ?? '')}`,
    ]);
    expect(store.getState()).toMatchObject({ hasMore: false, unreadCount: 5 });
    expect(store.getState().items).toHaveLength(59);

    await store.getState().loadMore();
    expect(harness.backend.requestsTo('GET', '/sellers/me/notifications')).toHaveLength(2);
  });

  it('keeps the items and shows the backend’s reason when a refresh fails', async () => {
    serveInbox(() => ({ items: page(3), unread_count: 2 }));
    await store.getState().refresh();
    harness.backend.on('GET', '/sellers/me/notifications', () =>
      jsonResponse(503, { error: 'Inbox is resting' }),
    );
    await store.getState().refresh();
    expect(store.getState()).toMatchObject({ error: 'Inbox is resting', isRefreshing: false });
    expect(store.getState().items).toHaveLength(3);
  });
});

describe('marking read', () => {
  it('shows rows read at once and keeps them read when the backend is out of reach', async () => {
    serveInbox(() => ({ items: page(4), unread_count: 2 }));
    await store.getState().refresh();
    harness.backend.offline = true;
    await store.getState().markRead(['n0', 'n1']);
    const [first, second] = store.getState().items;
    expect(first).toMatchObject({ _id: 'n0', is_read: true });
    expect(first?.read_at).not.toBeNull();
    // Already read: its read time is not moved.
    expect(second).toMatchObject({ _id: 'n1', is_read: true, read_at: null });
    expect(store.getState().unreadCount).toBe(2);

    // The next successful count puts the bell right.
    harness.backend.offline = false;
    harness.backend.on('GET', '/sellers/me/notifications/unread-count', () =>
      jsonResponse(200, { unread_count: 1 }),
    );
    await store.getState().refreshUnreadCount();
    expect(store.getState().unreadCount).toBe(1);
  });

  it('marks everything read, then takes the backend’s count', async () => {
    serveInbox(() => ({ items: page(4), unread_count: 2 }));
    harness.backend.on('POST', '/sellers/me/notifications/mark-read', () =>
      jsonResponse(200, { modified: 2, unread_count: 1 }),
    );
    await store.getState().refresh();
    const marking = store.getState().markAllRead();
    expect(store.getState().unreadCount).toBe(0);
    expect(store.getState().items.every((item) => item.is_read)).toBe(true);
    await marking;
    expect(
      harness.backend.requestsTo('POST', '/sellers/me/notifications/mark-read')[0]?.body,
    ).toEqual({ all: true });
    expect(store.getState().unreadCount).toBe(1);
  });

  it('keeps rows read when a page asked for before the mark arrives after it', async () => {
    await store.getState().refresh();
    const answer = deferred<Response>();
    harness.backend.on('GET', '/sellers/me/notifications', () => answer.promise);
    harness.backend.on('POST', '/sellers/me/notifications/mark-read', () =>
      jsonResponse(200, { modified: 2, unread_count: 0 }),
    );
    const loading = store.getState().refresh();
    await store.getState().markAllRead();
    answer.resolve(jsonResponse(200, { items: page(4), unread_count: 2 }));
    await loading;
    expect(store.getState().items).toHaveLength(4);
    expect(store.getState().items.every((item) => item.is_read)).toBe(true);
    expect(store.getState().unreadCount).toBe(0);
  });
});

it('drops a page that arrives after sign-out reset the inbox', async () => {
  const answer = deferred<Response>();
  harness.backend.on('GET', '/sellers/me/notifications', () => answer.promise);
  const loading = store.getState().refresh();
  store.getState().reset();
  answer.resolve(jsonResponse(200, { items: page(5), unread_count: 5 }));
  await loading;
  expect(store.getState()).toMatchObject({ items: [], unreadCount: 0, isLoading: false });
});
