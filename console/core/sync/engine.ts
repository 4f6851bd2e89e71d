/**
 * The sync engine: keeps the sync tables close to the backend and empties the outbox
 * into it while a seller is signed in. It pulls changed rows page by page, pushes queued
 * changes in batches, listens to the change-event stream and pulls every minute.
 *
 * Every piece of asynchronous work notes the session epoch when it starts and abandons
 * itself, touching neither status nor data, once a stop has moved the epoch on: nothing
 * of an ended session reaches the tables of the next one.
 */
import { isSignOfLife, subscribeBackendAnswers } from '../api/backendAnswers';
import { isRecord, nonEmptyText } from '../json';
import { notify as systemNotify } from '../notifications/notify';
import { cacheHoldsOnlyQueuedRows, hydrateLocalData } from '../outbox/localHydration';
import {
  markFailed,
  nextBatch,
  outboxSize,
  releaseSuperseded,
  removeByIds,
  subscribeOutbox,
  type BatchEntry,
} from '../outbox/outbox';
import {
  cancelInterval,
  cancelTimer,
  now,
  startInterval,
  startTimer,
  type IntervalId,
  type TimerId,
} from '../platform/clock';
import {
  httpFetch,
  nativeEventSource,
  type FetchFn,
  type OpenEventSource,
} from '../platform/network';
import { nativeNetworkBack, type SubscribeNetworkBack } from '../platform/connectivity';
import { nativeSha256Hex } from '../platform/digest';
import { nativeStorageChanges, type SubscribeStorageChanges } from '../platform/storageChanges';
import { nativeTabChannel, type OpenTabChannel } from '../platform/tabChannel';
import { nativeTabLock, type RequestTabLock } from '../platform/tabLock';
import {
  ensureForcedOfflineHydrated,
  isForcedOffline,
  subscribeForcedOffline,
} from '../storage/forcedOffline';
import { getTableStore, isSyncTable, type SyncTableName } from '../tables/syncTables';
import type { EventStream } from './eventStream';
import {
  parsePushResults,
  planPushResults,
  salesSyncedText,
  type PushPlan,
  type PushResult,
} from './pushResults';
import { createSharedEventStream } from './sharedEventStream';
import { readSyncMeta, removeSyncMeta, writeSyncMeta } from './syncMeta';
import {
  failureText,
  StaleRequest,
  SyncFailure,
  syncRequest,
  type SyncRequestDeps,
} from './syncRequest';
import { publishSyncStatus } from './syncStatus';

export {
  ensureForcedOfflineHydrated,
  isForcedOffline,
  setForcedOffline,
  subscribeForcedOffline,
} from '../storage/forcedOffline';
export { getSyncStatus, subscribeSyncStatus, type SyncStatus } from './syncStatus';

export const REQUEST_TIMEOUT_MS = 20_000;
export const PUSH_BATCH_SIZE = 25;
export const PERIODIC_PULL_MS = 60_000;
export const PUSH_RETRY_FIRST_MS = 2_000;
export const PUSH_RETRY_MAX_MS = 300_000;
export const MAX_PULL_PAGES = 100;
/**
 * How long a pull page or a push waits for the backend's answer before the status says it
 * cannot be reached. A request that never gets an answer (a backend that hangs, a link
 * that holds connections) only fails after REQUEST_TIMEOUT_MS, and meanwhile the status
 * would go on claiming to be online.
 */
export const ANSWER_WAIT_MS = 3_000;
/**
 * While the backend does not answer, a light request asks whether it is back, on a short
 * back-off of its own, so that the outbox drains the moment it is. There is no health
 * route: this is the cheapest signed-in read the backend has.
 */
export const HEALTH_CHECK_PATH = '/sellers/me/notifications/unread-count';
export const HEALTH_CHECK_TIMEOUT_MS = 3_000;
export const HEALTH_CHECK_FIRST_MS = 1_000;
export const HEALTH_CHECK_MAX_MS = 4_000;

export interface SyncOptions {
  getToken: () => Promise<string | null>;
  getBaseURL: () => string;
  /** The network; the web view's `fetch` unless given. */
  fetch?: FetchFn;
  /** Opens event-source connections; the web view's unless given, null for the streamed GET. */
  openEventSource?: OpenEventSource | null;
  /** Raises a system notification. */
  notify?: (title: string, body: string) => void;
  /** Channels between the console's tabs; the web view's unless given, null for none. */
  openTabChannel?: OpenTabChannel | null;
  /** Locks shared by the console's tabs; the web view's unless given, null for none. */
  requestTabLock?: RequestTabLock | null;
  /** Storage changes made by other tabs; the window's unless given, null for none. */
  storageChanges?: SubscribeStorageChanges | null;
  /** The browser's news that a network is back; the window's unless given, null for none. */
  networkBack?: SubscribeNetworkBack | null;
}

interface Session {
  readonly epoch: number;
  readonly getToken: () => Promise<string | null>;
  readonly getBaseURL: () => string;
  readonly fetch: FetchFn;
  readonly notify: (title: string, body: string) => void;
  readonly stream: EventStream;
  readonly networkBack: SubscribeNetworkBack | null;
}

let epoch = 0;
let session: Session | null = null;
const inFlight = new Set<AbortController>();
const tracked = new Set<Promise<void>>();
let runningPull: number | null = null;
let pullAgain = false;
let runningPush: number | null = null;
let pushAgain = false;
let pushTimer: TimerId | null = null;
let retryDelay = PUSH_RETRY_FIRST_MS;
let periodicPull: IntervalId | null = null;
let unsubscribeOutbox: (() => void) | null = null;
let unsubscribeForcedOffline: (() => void) | null = null;
let unsubscribeSignsOfLife: (() => void)[] = [];
// A pull that stopped at the page limit goes on from here instead of starting over.
let resumePull: { since: string; cursor: string } | null = null;
// Set while the engine itself changes the outbox, whose listener must not then bypass
// the push back-off by scheduling an immediate push.
let changingOutbox = false;
// This tab's own place in the change feed. The stored meta is shared by every tab of the
// browser: a pull reading it would skip the rows that another tab pulled into its own tables.
let pulledAt: string | null = null;
// Set while the status says the backend cannot be reached, until a sign of life.
let down = false;
let healthTimer: TimerId | null = null;
let healthRunning = false;
let healthDelay = HEALTH_CHECK_FIRST_MS;

function track(work: Promise<void>): Promise<void> {
  tracked.add(work);
  const forget = () => {
    tracked.delete(work);
  };
  work.then(forget, forget);
  return work;
}

function requestDeps(live: Session): SyncRequestDeps {
  const mine = live.epoch;
  return {
    fetch: live.fetch,
    getToken: live.getToken,
    inFlight,
    timeoutMs: REQUEST_TIMEOUT_MS,
    onNoAnswer: {
      answerWaitMs: ANSWER_WAIT_MS,
      notify: () => {
        if (current(mine) === null || isForcedOffline()) return;
        unreachable(`no answer within ${ANSWER_WAIT_MS} ms`);
      },
    },
  };
}

function current(mine: number): Session | null {
  return session?.epoch === mine && epoch === mine ? session : null;
}

// ---------------------------------------------------------------------------- pull

/** One pull; nothing when the engine is not started or forced offline is on. */
export function pull(): Promise<void> {
  if (session === null || isForcedOffline()) return Promise.resolve();
  if (runningPull === epoch) {
    pullAgain = true;
    return Promise.resolve();
  }
  return track(runPull(session));
}

type PullAnswer = ReturnType<typeof syncRequest>;

// A page that has more ends with its cursor, as the backend writes it.
const CURSOR_AT_END = /"has_more":true,"next_cursor":"([^"\\]+)"\}\s*$/;

/** The cursor a page's text ends with; null when it has none (or is written otherwise). */
export function cursorAtEnd(text: string): string | null {
  return CURSOR_AT_END.exec(text.slice(-1024))?.[1] ?? null;
}

/**
 * Rows of one pull are merged into a table in batches that grow with it: each merge
 * copies the table's row map and every screen showing the table derives its view from
 * all of its rows again (the till its whole catalogue), so merging each 500-row page of a
 * first pull made that work grow with the square of the table. A table's waiting rows
 * are merged once they are as many as the table holds (the first page at once, so a new
 * till shows products), at most PULL_MERGE_MAX_ROWS, or PULL_MERGE_MAX_MS after the last
 * merge on a slow link.
 */
export const PULL_MERGE_MAX_ROWS = 8000;
export const PULL_MERGE_MAX_MS = 1000;

async function runPull(live: Session): Promise<void> {
  const mine = live.epoch;
  runningPull = mine;
  publishSyncStatus({ syncing: true, lastError: null });
  const changedTables = new Set<SyncTableName>();
  // Rows pulled and not yet merged, per table in page order.
  const waiting = new Map<SyncTableName, unknown[]>();
  const lastMerge = new Map<SyncTableName, number>();
  const merge = (table: SyncTableName, rows: readonly unknown[]) => {
    waiting.delete(table);
    lastMerge.set(table, now());
    if (getTableStore(table).applyRows(rows)) changedTables.add(table);
  };
  const mergeDue = () => {
    for (const [table, rows] of waiting) {
      const held = getTableStore(table).getSnapshot().rows.size;
      const due =
        rows.length >= Math.min(held, PULL_MERGE_MAX_ROWS) ||
        now() - (lastMerge.get(table) ?? -Infinity) >= PULL_MERGE_MAX_MS;
      if (due) merge(table, rows);
    }
  };
  const mergeWaiting = () => {
    for (const [table, rows] of waiting) merge(table, rows);
  };
  try {
    const resume = resumePull;
    resumePull = null;
    const since = resume?.since ?? pulledAt ?? '';
    let cursor = resume?.cursor ?? '';
    let serverTime: string | null = null;
    let complete = false;
    // Pages asked for on the cursor read off the end of the page before them, by number.
    const early = new Map<number, { cursor: string; answer: PullAnswer }>();
    const fetchPage = (from: string, page: number): PullAnswer => {
      const query = new URLSearchParams();
      if (since !== '') query.set('since', since);
      if (from !== '') query.set('cursor', from);
      const search = query.toString();
      const url = `${live.getBaseURL()}/sync/pull${search === '' ? '' : `?${search}`}`;
      return syncRequest(requestDeps(live), url, {
        method: 'GET',
        // The next page is on its way while this one is parsed, merged and written.
        beforeParse: (text) => {
          const next = page + 1 < MAX_PULL_PAGES ? cursorAtEnd(text) : null;
          if (next === null || current(mine) === null) return;
          const answer = fetchPage(next, page + 1);
          // Awaited on its turn of the loop; a pull that stops first drops it.
          answer.catch(() => undefined);
          early.set(page + 1, { cursor: next, answer });
        },
      });
    };
    let nextPage = fetchPage(cursor, 0);

    try {
      for (let page = 0; page < MAX_PULL_PAGES; page += 1) {
        const answer = await nextPage;
        if (current(mine) === null) return;
        if (isSignOfLife(answer.status)) backendAnswered();
        if (answer.status === 401) {
          publishSyncStatus({ online: true, syncing: false, lastError: 'unauthorized' });
          return;
        }
        if (answer.status < 200 || answer.status >= 300) {
          throw new SyncFailure(`pull HTTP ${answer.status}`);
        }
        const body = answer.body;
        if (!isRecord(body)) throw new SyncFailure('unreadable answer from the backend');
        const time = nonEmptyText(body.server_time);
        if (time !== null) serverTime = time;
        const next = nonEmptyText(body.next_cursor);
        const more = body.has_more === true && next !== null;
        if (more && page + 1 < MAX_PULL_PAGES) {
          const asked = early.get(page + 1);
          if (asked?.cursor === next) {
            nextPage = asked.answer;
          } else {
            // A page whose cursor could not be read off its end: ask now.
            nextPage = fetchPage(next, page + 1);
            nextPage.catch(() => undefined);
          }
        }
        early.delete(page + 1);
        if (isRecord(body.changes)) {
          for (const [table, rows] of Object.entries(body.changes)) {
            // Rows of a table this console does not keep have nowhere to go.
            if (!isSyncTable(table) || !Array.isArray(rows) || rows.length === 0) continue;
            const queued = waiting.get(table);
            if (queued === undefined) waiting.set(table, rows);
            else for (const row of rows as unknown[]) queued.push(row);
          }
        }
        mergeDue();
        if (!more) {
          complete = true;
          break;
        }
        cursor = next;
      }
    } finally {
      // What was pulled before a stop at the limit, a failure or a refusal is kept, as
      // each page was when it was merged on arrival; an ended session keeps nothing.
      if (current(mine) !== null) mergeWaiting();
    }

    if (!complete) {
      // Stopped at the page limit with more to come. Recording the server time now would
      // skip the rows of the remaining pages for good, so go on from the cursor instead.
      resumePull = { since, cursor };
      pullAgain = true;
      return;
    }
    if (serverTime !== null) {
      pulledAt = serverTime;
      // The rows first: a reload must never find the pull's position stored ahead of
      // rows still waiting for their debounced write, or they would not be pulled again.
      await Promise.all([...changedTables].map((table) => getTableStore(table).flushNow()));
      await writeSyncMeta({ lastPulledAt: serverTime });
      if (current(mine) === null) return;
      publishSyncStatus({ lastPulledAt: serverTime });
    }
    publishSyncStatus({ online: true, syncing: false, lastError: null });
    if (outboxSize() > 0) schedulePush(0);
  } catch (error) {
    if (current(mine) === null) return;
    if (error instanceof StaleRequest) {
      pullAgain = true;
      return;
    }
    publishSyncStatus({ syncing: false });
    unreachable(failureText(error, 'pull failed'));
  } finally {
    if (runningPull === mine) runningPull = null;
    if (current(mine) !== null && pullAgain) {
      pullAgain = false;
      void pull();
    }
  }
}

// ---------------------------------------------------------------------------- push

function schedulePush(delayMs: number): void {
  // A waiting back-off is not shortened by more work: only a sign of life ends it.
  if (pushTimer !== null) return;
  pushTimer = startTimer(delayMs, () => {
    pushTimer = null;
    void drain();
  });
}

/** The status says the backend cannot be reached; ask, on a short back-off, when it is back. */
function unreachable(text: string): void {
  down = true;
  publishSyncStatus({ online: false, lastError: text });
  scheduleHealthCheck();
}

function scheduleHealthCheck(): void {
  if (healthTimer !== null || healthRunning || session === null) return;
  const wait = healthDelay;
  healthDelay = Math.min(healthDelay * 2, HEALTH_CHECK_MAX_MS);
  healthTimer = startTimer(wait, () => {
    healthTimer = null;
    if (session !== null) void track(runHealthCheck(session));
  });
}

function stopHealthChecks(): void {
  cancelTimer(healthTimer);
  healthTimer = null;
  healthDelay = HEALTH_CHECK_FIRST_MS;
}

async function runHealthCheck(live: Session): Promise<void> {
  const mine = live.epoch;
  if (isForcedOffline()) return;
  healthRunning = true;
  let alive = false;
  try {
    const deps = { ...requestDeps(live), timeoutMs: HEALTH_CHECK_TIMEOUT_MS };
    delete deps.onNoAnswer;
    const answer = await syncRequest(deps, `${live.getBaseURL()}${HEALTH_CHECK_PATH}`, {
      method: 'GET',
    });
    alive = isSignOfLife(answer.status);
  } catch {
    // Still no answer: ask again after the next step of the back-off.
  } finally {
    if (session?.epoch === mine) healthRunning = false;
  }
  if (current(mine) === null) return;
  if (alive) recover('answer');
  else if (down) scheduleHealthCheck();
}

/**
 * A sign of life while the status says the backend cannot be reached: an answer from it,
 * the stream opening, or the browser's network coming back. Ends the push back-off and
 * pushes at once, sends afresh what the dead link may still hold, reconnects the stream
 * (unless its opening was the sign) and catches up on what changed meanwhile. What the
 * status says next is up to that push and pull.
 */
function recover(sign: 'answer' | 'stream' | 'network'): void {
  const live = session;
  if (live === null || !down || isForcedOffline()) return;
  down = false;
  stopHealthChecks();
  retryDelay = PUSH_RETRY_FIRST_MS;
  for (const controller of inFlight) controller.abort(new StaleRequest());
  cancelTimer(pushTimer);
  pushTimer = null;
  if (outboxSize() > 0) schedulePush(0);
  if (sign !== 'stream') live.stream.revive();
  if (runningPull !== epoch) void pull();
}

function backendAnswered(): void {
  recover('answer');
}

/** One push pass; nothing when the engine is not started or forced offline is on. */
export function drain(): Promise<void> {
  if (session === null || isForcedOffline()) return Promise.resolve();
  if (runningPush === epoch) {
    pushAgain = true;
    return Promise.resolve();
  }
  return track(runPush(session));
}

function applyServerRows(plan: PushPlan): void {
  for (const { entry, row, replacesLocalId } of plan.serverRows) {
    const table = getTableStore(entry.table);
    // An offline sale gets the backend's own id: drop the local row so only one is left.
    if (replacesLocalId !== null) table.applyLocal('delete', { _id: replacesLocalId });
    table.applyRows([row]);
  }
}

async function sendBatch(live: Session, batch: readonly BatchEntry[]) {
  return syncRequest(requestDeps(live), `${live.getBaseURL()}/sync/push`, {
    method: 'POST',
    body: JSON.stringify({
      mutations: batch.map(({ id, table, op, row, client_time }) => ({
        id,
        table,
        op,
        row,
        client_time,
      })),
    }),
  });
}

async function runPush(live: Session): Promise<void> {
  const mine = live.epoch;
  const batch = nextBatch(PUSH_BATCH_SIZE);
  if (batch.length === 0) {
    retryDelay = PUSH_RETRY_FIRST_MS;
    return;
  }
  runningPush = mine;
  publishSyncStatus({ syncing: true });
  try {
    let results: PushResult[];
    try {
      const answer = await sendBatch(live, batch);
      if (current(mine) === null) return;
      if (isSignOfLife(answer.status)) backendAnswered();
      if (answer.status === 401) {
        publishSyncStatus({ syncing: false, lastError: 'unauthorized' });
        return;
      }
      if (answer.status < 200 || answer.status >= 300) {
        throw new SyncFailure(`push HTTP ${answer.status}`);
      }
      const parsed = parsePushResults(answer.body);
      if (parsed === null) throw new SyncFailure('unreadable answer from the backend');
      results = parsed;
    } catch (error) {
      if (current(mine) === null) return;
      if (error instanceof StaleRequest) {
        // The backend is back: the batch goes out again at once (its ids make a batch
        // that did arrive harmless).
        pushAgain = true;
        return;
      }
      const text = failureText(error, 'push failed');
      changingOutbox = true;
      const superseded = await releaseSuperseded(batch);
      await markFailed(
        batch.map((entry) => entry.id).filter((id) => !superseded.has(id)),
        text,
      );
      if (current(mine) === null) return;
      publishSyncStatus({ pending: outboxSize() });
      unreachable(text);
      schedulePush(retryDelay);
      retryDelay = Math.min(retryDelay * 2, PUSH_RETRY_MAX_MS);
      return;
    }

    changingOutbox = true;
    const superseded = await releaseSuperseded(batch);
    if (current(mine) === null) return;
    const plan = planPushResults(batch, results, superseded);
    applyServerRows(plan);
    if (plan.salesAccepted > 0) {
      live.notify('Offline sales synced', salesSyncedText(plan.salesAccepted));
    }
    await removeByIds(plan.remove);
    if (current(mine) === null) return;
    await markFailed(plan.keep, plan.errorText ?? 'error');
    if (current(mine) === null) return;

    if (plan.remove.length > 0) retryDelay = PUSH_RETRY_FIRST_MS;
    publishSyncStatus({
      pending: outboxSize(),
      online: true,
      lastError: plan.keep.length > 0 ? plan.errorText : null,
    });
    if (outboxSize() > 0) {
      const next = plan.remove.length > 0 ? 0 : retryDelay;
      retryDelay = Math.min(retryDelay * 2, PUSH_RETRY_MAX_MS);
      schedulePush(next);
    }
  } finally {
    changingOutbox = false;
    if (runningPush === mine) runningPush = null;
    if (current(mine) !== null) {
      publishSyncStatus({ syncing: false });
      if (pushAgain) {
        pushAgain = false;
        schedulePush(0);
      }
    }
  }
}

/**
 * Waits for a push pass that is running, then runs one more: what sign-out uses to give
 * queued sales their last chance to reach the backend.
 */
export async function pushPending(): Promise<void> {
  while (runningPush === epoch && session !== null) {
    await Promise.allSettled([...tracked]);
  }
  await drain();
}

// -------------------------------------------------------------------- start / stop

function startPeriodicPull(): void {
  if (periodicPull !== null) return;
  periodicPull = startInterval(PERIODIC_PULL_MS, () => {
    // While the health check asks, a pull would only hold one more connection on the dead
    // link; the check's answer pulls.
    if (healthTimer === null && !healthRunning) void pull();
  });
}

function stopPeriodicPull(): void {
  cancelInterval(periodicPull);
  periodicPull = null;
}

/** After the first pull of a start (or of going back online): push, stream, minute pull. */
function goLive(mine: number): void {
  const live = current(mine);
  if (live === null || isForcedOffline()) return;
  schedulePush(0);
  void live.stream.open();
  startPeriodicPull();
}

function onForcedOfflineChange(on: boolean, mine: number): void {
  const live = current(mine);
  if (live === null) return;
  if (on) {
    publishSyncStatus({ forcedOffline: true, online: false, lastError: null });
    live.stream.stop();
    stopPeriodicPull();
    down = false;
    stopHealthChecks();
    return;
  }
  publishSyncStatus({ forcedOffline: false, online: true, lastError: null });
  live.stream.allow();
  void pull().then(() => {
    goLive(mine);
  });
}

async function runStart(live: Session): Promise<void> {
  const mine = live.epoch;
  // The tables and the outbox, with the queued changes laid over the tables.
  await hydrateLocalData();
  if (current(mine) === null) return;

  const meta = await readSyncMeta();
  if (current(mine) === null) return;
  let lastPulledAt = meta.lastPulledAt;
  if (lastPulledAt !== null && cacheHoldsOnlyQueuedRows()) {
    // An empty cache with a pull time would only ever fetch later changes: start over.
    await removeSyncMeta();
    if (current(mine) === null) return;
    lastPulledAt = null;
  }
  pulledAt = lastPulledAt;
  publishSyncStatus({ lastPulledAt });

  publishSyncStatus({ pending: outboxSize() });
  unsubscribeSignsOfLife = [subscribeBackendAnswers(backendAnswered)];
  const networkBack = live.networkBack;
  if (networkBack !== null) {
    unsubscribeSignsOfLife.push(
      networkBack(() => {
        recover('network');
      }),
    );
  }
  unsubscribeOutbox = subscribeOutbox(() => {
    publishSyncStatus({ pending: outboxSize() });
    if (!changingOutbox) schedulePush(0);
  });

  await ensureForcedOfflineHydrated();
  if (current(mine) === null) return;
  publishSyncStatus({ forcedOffline: isForcedOffline() });
  unsubscribeForcedOffline = subscribeForcedOffline((on) => {
    onForcedOfflineChange(on, mine);
  });

  if (isForcedOffline()) {
    publishSyncStatus({ online: false });
    return;
  }
  await pull();
  goLive(mine);
}

/** Starts the engine for the signed-in session; does nothing when already started. */
export function startSync(options: SyncOptions): Promise<void> {
  if (session !== null) return Promise.resolve();
  const mine = epoch;
  const openEventSource =
    options.openEventSource === undefined ? nativeEventSource() : options.openEventSource;
  const fetch = options.fetch ?? httpFetch;
  const stream = createSharedEventStream({
    getToken: options.getToken,
    getBaseURL: options.getBaseURL,
    fetch,
    openEventSource,
    openTabChannel:
      options.openTabChannel === undefined ? nativeTabChannel() : options.openTabChannel,
    requestTabLock: options.requestTabLock === undefined ? nativeTabLock() : options.requestTabLock,
    storageChanges:
      options.storageChanges === undefined ? nativeStorageChanges() : options.storageChanges,
    sha256Hex: nativeSha256Hex(),
    canOpen: () => current(mine) !== null && !isForcedOffline(),
    onChange: () => {
      if (current(mine) !== null) void pull();
    },
    onConnectedChange: (connected) => {
      if (current(mine) !== null || !connected) publishSyncStatus({ streamConnected: connected });
    },
    onOpen: () => {
      if (current(mine) !== null) recover('stream');
    },
  });
  session = {
    epoch: mine,
    getToken: options.getToken,
    getBaseURL: options.getBaseURL,
    fetch,
    notify: options.notify ?? systemNotify,
    stream,
    networkBack: options.networkBack === undefined ? nativeNetworkBack() : options.networkBack,
  };
  stream.allow();
  return track(runStart(session));
}

/** Stops everything and resolves once the work that was running has settled. */
export async function stopSync(): Promise<void> {
  const ending = session;
  epoch += 1;
  session = null;
  pullAgain = false;
  pushAgain = false;
  resumePull = null;
  pulledAt = null;
  retryDelay = PUSH_RETRY_FIRST_MS;

  for (const controller of inFlight) controller.abort();
  inFlight.clear();
  ending?.stream.stop();
  stopPeriodicPull();
  unsubscribeOutbox?.();
  unsubscribeOutbox = null;
  unsubscribeForcedOffline?.();
  unsubscribeForcedOffline = null;
  cancelTimer(pushTimer);
  pushTimer = null;
  down = false;
  stopHealthChecks();
  healthRunning = false;
  for (const unsubscribe of unsubscribeSignsOfLife) unsubscribe();
  unsubscribeSignsOfLife = [];
  publishSyncStatus({ streamConnected: false, syncing: false });

  const outcomes = await Promise.allSettled([...tracked]);
  for (const outcome of outcomes) {
    if (outcome.status === 'rejected') {
      console.warn('[sync] Work failed while stopping the account session', outcome.reason);
    }
  }
}

/** A pull, then a push pass, each awaited. */
export async function refreshNow(): Promise<void> {
  await pull();
  await drain();
}

export async function clearSyncMeta(): Promise<void> {
  pulledAt = null;
  await removeSyncMeta();
  publishSyncStatus({ lastPulledAt: null });
}

export function isSyncStarted(): boolean {
  return session !== null;
}
