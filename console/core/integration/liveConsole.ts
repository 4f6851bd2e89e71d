/**
 * The console's core as a till runs it, pointed at a running backend: fresh modules,
 * the real network (recorded on its way through), IndexedDB and `localStorage` of one
 * device. A device outlives a console, so a test can close the console and open it
 * again on the same storage, as a restart of the till would.
 */
import { IDBFactory, IDBKeyRange } from 'fake-indexeddb';
import { afterAll, afterEach, beforeAll, vi } from 'vitest';
import { isRecord } from '../json';
import { MemoryStorage } from '../testing/memoryStores';
import { readStoredTable } from '../testing/storedTables';
import { latestCode, startBackend, testFetch, type BackendServer } from './backendProcess';
import { SELLER_PASSWORD, type Shop } from './backendShop';

/**
 * Upper bounds for the waits and tests of these files. The machines that run them are
 * shared and at times heavily loaded; a normal run takes a small part of these.
 */
export const UNTIL = { timeout: 20_000, interval: 25 } as const;
export const TEST_TIMEOUT_MS = 60_000;

/** The storage of one device, kept across restarts of its console. */
export interface Device {
  readonly localStorage: MemoryStorage;
  readonly indexedDB: IDBFactory;
}

export function newDevice(): Device {
  return { localStorage: new MemoryStorage(), indexedDB: new IDBFactory() };
}

/** One request the console sent, in the order sent. */
export interface RecordedRequest {
  method: string;
  /** Below the API base, e.g. "/sync/pull". */
  path: string;
  query: URLSearchParams;
  /** Position in the order of sending. */
  sent: number;
  /** Position in the same sequence when the answer's headers arrived; null until then. */
  answered: number | null;
  status: number | null;
}

export interface LiveConsole {
  readonly device: Device;
  readonly requests: readonly RecordedRequest[];
  readonly notifications: readonly { title: string; body: string }[];
  readonly auth: typeof import('../session/authStore');
  readonly api: typeof import('../api');
  readonly engine: typeof import('../sync/engine');
  readonly tables: typeof import('../tables/syncTables');
  readonly outbox: typeof import('../outbox/outbox');
  readonly offlineOrder: typeof import('../outbox/offlineOrder');
  /** Signs the shop's owner in as the sign-in screen does: password, then e-mailed code. */
  signIn(shop: Shop): Promise<void>;
  /**
   * The parsed value of a sync storage key (name without the prefix) on the device; for
   * `table.<name>`, the table's stored rows as `{ rows }` (null when it has none); for
   * `outbox`, the stored entries in queue order (with any list an earlier build left).
   */
  stored(name: string): Promise<unknown>;
  /** Stops the engine, as closing the till does; the device's storage stays. */
  close(): Promise<void>;
}

function recordingFetch(server: BackendServer, requests: RecordedRequest[]): typeof fetch {
  let sequence = 0;
  return async (input, init) => {
    const url = new URL(input instanceof Request ? input.url : input.toString());
    const base = new URL(server.apiBaseUrl);
    const entry: RecordedRequest = {
      method: init?.method ?? 'GET',
      path: url.pathname.startsWith(base.pathname)
        ? url.pathname.slice(base.pathname.length)
        : url.pathname,
      query: url.searchParams,
      sent: ++sequence,
      answered: null,
      status: null,
    };
    requests.push(entry);
    const response = await testFetch(input, init);
    entry.answered = ++sequence;
    entry.status = response.status;
    return response;
  };
}

/** Loads a fresh console on the device, pointed at the server; signed out until told. */
export async function openConsole(server: BackendServer, device: Device): Promise<LiveConsole> {
  vi.resetModules();
  const requests: RecordedRequest[] = [];
  const notifications: { title: string; body: string }[] = [];
  vi.stubEnv('VITE_API_BASE_URL', server.apiBaseUrl);
  vi.stubGlobal('fetch', recordingFetch(server, requests));
  vi.stubGlobal('localStorage', device.localStorage);
  vi.stubGlobal('indexedDB', device.indexedDB);
  vi.stubGlobal('IDBKeyRange', IDBKeyRange);
  // The web view's EventSource is absent in node on some versions and present on others;
  // without it the engine reads the stream with a streamed GET on every version.
  vi.stubGlobal('EventSource', undefined);
  // A browser where the seller allowed notifications: what the engine raises is kept.
  vi.stubGlobal(
    'Notification',
    class {
      static readonly permission = 'granted';
      readonly shown: { title: string; body: string };
      constructor(title: string, options?: { body?: string }) {
        this.shown = { title, body: options?.body ?? '' };
        notifications.push(this.shown);
      }
    },
  );

  const auth = await import('../session/authStore');
  const api = await import('../api');
  const engine = await import('../sync/engine');
  const sessionRecords = await import('../session/sessionRecords');
  const syncStorage = await import('../storage/syncStorage');
  const tableStore = await import('../tables/tableStore');

  return {
    device,
    requests,
    notifications,
    auth,
    api,
    engine,
    tables: await import('../tables/syncTables'),
    outbox: await import('../outbox/outbox'),
    offlineOrder: await import('../outbox/offlineOrder'),

    async signIn(shop) {
      const login = await api.authAPI.login({ email: shop.email, password: SELLER_PASSWORD });
      await api.authAPI.sendLoginCode({ email: shop.email });
      await api.authAPI.verifyLoginCode({
        email: shop.email,
        code: await latestCode(server, shop.email),
      });
      const result = sessionRecords.parseSignInResult(login.data);
      if (result === null)
        throw new Error(`unreadable sign-in answer: ${JSON.stringify(login.data)}`);
      auth.completeLogin(result);
    },

    async stored(name) {
      if (name === syncStorage.KEYS.outbox) {
        const whole = await syncStorage.storage.get(name);
        const records = await syncStorage.outboxRecords.readAll();
        if (records === null) throw new Error('the outbox records could not be read');
        const entries = records.entries.map((entry) => JSON.parse(entry.text) as unknown);
        return [...(Array.isArray(whole) ? (whole as unknown[]) : []), ...entries];
      }
      const table = /^table\.(.+)$/.exec(name)?.[1];
      if (table === undefined) return syncStorage.storage.get(name);
      const rows = await readStoredTable(syncStorage.tableRows, table);
      return rows === null ? null : { rows };
    },

    async close() {
      await engine.stopSync();
      // Table writes are debounced; let the last one land on this device's storage
      // before the test's globals go away.
      await new Promise((resolve) => setTimeout(resolve, tableStore.FLUSH_DELAY_MS * 2));
    },
  };
}

/** The rows of a sync table on the device's disk (null when the key is absent). */
export function storedRows(value: unknown): unknown[] | null {
  return isRecord(value) && Array.isArray(value.rows) ? value.rows : null;
}

export interface LiveBackend {
  /** The running server (started before the file's first test). */
  readonly server: () => BackendServer;
  /** Opens a console on the device; it is closed after the test. */
  readonly openTill: (device: Device) => Promise<LiveConsole>;
}

/**
 * One backend for the test file, started with `args` before its first test and stopped
 * after its last; every console a test opens is closed when the test ends.
 */
export function backendForThisFile(args: readonly string[] = []): LiveBackend {
  let running: BackendServer | null = null;
  const open: LiveConsole[] = [];
  const server = () => {
    if (running === null) throw new Error('the backend is not running');
    return running;
  };

  beforeAll(async () => {
    running = await startBackend(args);
  }, TEST_TIMEOUT_MS);

  afterEach(async () => {
    // A test may have moved the clock; closing waits on real timers.
    vi.useRealTimers();
    for (const till of open.splice(0)) await till.close();
  });

  afterAll(async () => {
    await running?.stop();
  }, TEST_TIMEOUT_MS);

  return {
    server,
    openTill: async (device) => {
      const till = await openConsole(server(), device);
      open.push(till);
      return till;
    },
  };
}
