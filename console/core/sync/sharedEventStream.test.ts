import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nativeSha256Hex } from '../platform/digest';
import type { FetchFn } from '../platform/network';
import type { TabChannel } from '../platform/tabChannel';
import type { RequestTabLock } from '../platform/tabLock';
import { fakeEventSources } from '../testing/fakeEventSource';
import type { EventStream } from './eventStream';
import { createSharedEventStream, sessionStreamName } from './sharedEventStream';

const BASE_URL = 'http://127.0.0.1:8787/api/v1';
const sha256Hex = nativeSha256Hex() ?? (() => Promise.reject(new Error('no SHA-256 in node')));

/** One browser: its locks, its channels and its localStorage token, shared by every tab. */
function fakeBrowser() {
  const holders = new Map<string, { onHeld: () => void }[]>();
  const channels = new Map<string, Set<(message: unknown) => void>>();
  const storageListeners = new Set<{ tab: number; listener: () => void }>();
  let token: string | null = 'token-A';

  // Like the browser, hands the lock over asynchronously, to the longest-waiting tab.
  const requestTabLock: RequestTabLock = (name, onHeld) => {
    const queue = holders.get(name) ?? [];
    holders.set(name, queue);
    const entry = { onHeld };
    queue.push(entry);
    if (queue.length === 1) queueMicrotask(onHeld);
    return {
      release() {
        const index = queue.indexOf(entry);
        if (index < 0) return;
        queue.splice(index, 1);
        const next = queue[0];
        if (index === 0 && next !== undefined) queueMicrotask(next.onHeld);
      },
    };
  };

  const openTabChannel = (name: string): TabChannel => {
    const members = channels.get(name) ?? new Set();
    channels.set(name, members);
    let mine: (message: unknown) => void = () => undefined;
    const receive = (message: unknown) => {
      mine(structuredClone(message));
    };
    members.add(receive);
    return {
      post(message) {
        for (const other of members) {
          if (other !== receive) {
            queueMicrotask(() => {
              other(message);
            });
          }
        }
      },
      onMessage(listener) {
        mine = listener;
      },
      close() {
        members.delete(receive);
      },
    };
  };

  const sources = fakeEventSources();
  const fetch: FetchFn = () => Promise.reject(new Error('no streamed GET in these tests'));

  interface Tab {
    stream: EventStream;
    pulls: number;
    connected: boolean;
  }

  function openTab(index: number): Tab {
    const tab: Tab = { stream: undefined as unknown as EventStream, pulls: 0, connected: false };
    tab.stream = createSharedEventStream({
      getToken: () => Promise.resolve(token),
      getBaseURL: () => BASE_URL,
      fetch,
      openEventSource: sources.open,
      canOpen: () => true,
      onChange: () => {
        tab.pulls += 1;
      },
      onConnectedChange: (connected) => {
        tab.connected = connected;
      },
      openTabChannel,
      requestTabLock,
      sha256Hex,
      storageChanges: (listener) => {
        const entry = { tab: index, listener };
        storageListeners.add(entry);
        return () => storageListeners.delete(entry);
      },
    });
    tab.stream.allow();
    return tab;
  }

  return {
    sources,
    openTab,
    openTabChannel,
    requestTabLock,
    /** What signing out (null) or signing another account in does to the stored token. */
    storeToken(next: string | null, byTab: number) {
      token = next;
      for (const { tab, listener } of [...storageListeners]) if (tab !== byTab) listener();
    },
    openStreams: () => sources.opened.filter((source) => !source.closed),
    lockQueue: async () =>
      holders.get(await sessionStreamName(sha256Hex, BASE_URL, token ?? '')) ?? [],
  };
}

/** Lets queued locks, messages and digests settle. */
async function settle(): Promise<void> {
  for (let round = 0; round < 20; round += 1) {
    await new Promise((done) => setTimeout(done, 0));
  }
}

const CHANGE = JSON.stringify({ table: 'orders' });

let browser: ReturnType<typeof fakeBrowser>;

beforeEach(() => {
  browser = fakeBrowser();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
});

async function openTabs(count: number) {
  const tabs = Array.from({ length: count }, (_, index) => browser.openTab(index));
  for (const tab of tabs) await tab.stream.open();
  await settle();
  return tabs;
}

describe('one change-event stream shared by the tabs of a browser', () => {
  it('opens a single stream for seven tabs, and every tab reports it connected', async () => {
    const tabs = await openTabs(7);
    expect(browser.sources.opened).toHaveLength(1);
    expect(browser.sources.opened[0]?.url).toBe(`${BASE_URL}/sync/stream?token=token-A`);
    expect(tabs.map((tab) => tab.connected)).toEqual(Array(7).fill(true));
  });

  it("relays the leader's change events, so every tab pulls once per event", async () => {
    const tabs = await openTabs(3);
    // A follower pulls once when it starts listening: what changed since its first pull.
    expect(tabs.map((tab) => tab.pulls)).toEqual([0, 1, 1]);
    browser.sources.latest()?.emit('change', CHANGE);
    browser.sources.latest()?.emit('change', CHANGE);
    await settle();
    expect(tabs.map((tab) => tab.pulls)).toEqual([2, 3, 3]);
  });

  it.each([
    [
      'closes (stop, as sign-out and forced offline do)',
      (first: { stream: EventStream }) => {
        first.stream.stop();
        return Promise.resolve();
      },
    ],
    [
      'crashes without a word',
      async () => {
        // The browser drops the dead tab's connection and frees its lock; nothing is posted.
        browser.sources.opened[0]?.close();
        const queue = await browser.lockQueue();
        queue.shift();
        queue[0]?.onHeld();
      },
    ],
  ])('hands the stream over at once when the leader %s', async (_name, end) => {
    const [first, second, third] = await openTabs(3);
    if (first === undefined || second === undefined || third === undefined) throw new Error();
    const before = [second.pulls, third.pulls];
    const pulledSince = () => [second.pulls - (before[0] ?? 0), third.pulls - (before[1] ?? 0)];
    await end(first);
    await settle();
    const open = browser.openStreams();
    expect(open).toHaveLength(1);
    expect(browser.sources.opened).toHaveLength(2);
    // The takeover pulls cover changes made while nobody streamed.
    const caughtUp = pulledSince();
    expect(Math.min(...caughtUp)).toBeGreaterThanOrEqual(1);
    open[0]?.emit('change', CHANGE);
    await settle();
    expect(pulledSince()).toEqual(caughtUp.map((count) => count + 1));
    expect([second.connected, third.connected]).toEqual([true, true]);
  });

  it.each([
    ['signs out', null],
    ['signs another account in', 'token-B'],
  ])('leaves no stream open for the old token when another tab %s', async (_name, next) => {
    const tabs = await openTabs(3);
    browser.storeToken(next, 2);
    tabs[2]?.stream.stop();
    await settle();
    expect(browser.openStreams()).toEqual([]);
    expect(tabs.slice(0, 2).map((tab) => tab.connected)).toEqual([false, false]);
    // Opened again later (as going back online does), the tab never streams the old token.
    await tabs[0]?.stream.open();
    await settle();
    const open = browser.openStreams().map((source) => source.url);
    expect(open.filter((url) => url.endsWith('token=token-A'))).toEqual([]);
    expect(open).toHaveLength(next === null ? 0 : 1);
  });

  it('keeps the sessions of two tokens apart, one stream each', async () => {
    const a = browser.openTab(0);
    await a.stream.open();
    await settle();
    browser.storeToken('token-B', 1);
    a.stream.stop();
    const b = browser.openTab(1);
    await b.stream.open();
    await settle();
    expect(browser.openStreams().map((source) => source.url)).toEqual([
      `${BASE_URL}/sync/stream?token=token-B`,
    ]);
    expect(b.connected).toBe(true);
  });

  it.each([
    ['channels', { openTabChannel: null }],
    ['locks', { requestTabLock: null }],
    ['hashing', { sha256Hex: null }],
  ])('reads a stream of its own where the engine has no %s', async (_name, missing) => {
    const sources = fakeEventSources();
    const shared = fakeBrowser();
    const stream = createSharedEventStream({
      getToken: () => Promise.resolve('token-A'),
      getBaseURL: () => BASE_URL,
      fetch: () => Promise.reject(new Error('unused')),
      openEventSource: sources.open,
      canOpen: () => true,
      onChange: () => undefined,
      onConnectedChange: () => undefined,
      openTabChannel: shared.openTabChannel,
      requestTabLock: shared.requestTabLock,
      storageChanges: null,
      sha256Hex,
      ...missing,
    });
    stream.allow();
    await stream.open();
    expect(sources.opened.map((source) => source.url)).toEqual([
      `${BASE_URL}/sync/stream?token=token-A`,
    ]);
  });
});
