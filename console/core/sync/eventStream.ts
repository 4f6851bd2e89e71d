/**
 * The change-event stream: a server-sent event connection whose "change" events make
 * the engine pull. Uses the web view's EventSource where there is one, else a streamed
 * GET read through `fetch`. Reconnects after a failure with a doubling delay.
 */
import { isRecord } from '../json';
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';
import type { FetchFn, OpenEventSource } from '../platform/network';
import { createSseParser } from './sseParser';

export const RECONNECT_FIRST_DELAY_MS = 2_000;
export const RECONNECT_MAX_DELAY_MS = 30_000;
/**
 * How long a connection may go without the backend's answer before it is given up and
 * made again. A link that accepts connections and never answers would otherwise hold
 * the stream, and one of the browser's few connections to the host, for good.
 */
export const STREAM_OPEN_TIMEOUT_MS = 10_000;

export interface EventStreamOptions {
  /** The stream URL for the current session token, or null when there is no token. */
  streamUrl: () => Promise<string | null>;
  fetch: FetchFn;
  openEventSource: OpenEventSource | null;
  /** False while the engine is not started or forced offline is on. */
  canOpen: () => boolean;
  onChange: () => void;
  onConnectedChange: (connected: boolean) => void;
  /** The backend answered the stream's request: a sign of life. */
  onOpen?: () => void;
}

export interface EventStream {
  /** Lets the stream open (again) after a stop. */
  allow(): void;
  open(): Promise<void>;
  /**
   * The backend answers again after a time without answers: the current connection may
   * be one that the dead link still holds, so it is replaced now, as is a waiting
   * reconnect, with the reconnect delay back at its first step.
   */
  revive(): void;
  stop(): void;
}

function isChangeData(data: unknown): boolean {
  if (typeof data !== 'string' || data === '') return false;
  try {
    const parsed: unknown = JSON.parse(data);
    return isRecord(parsed) && parsed.table !== undefined;
  } catch {
    return false;
  }
}

export function createEventStream(options: EventStreamOptions): EventStream {
  let stopped = true;
  let reconnectTimer: TimerId | null = null;
  let reconnectDelay = RECONNECT_FIRST_DELAY_MS;
  // Whether a connection of this stream has opened before: what changed while it was down
  // was announced to nobody, so opening again is a reason to pull.
  let openedBefore = false;
  let connection: { close(): void } | null = null;
  // Moves on every open and stop; callbacks of an older connection then do nothing.
  let generation = 0;

  function scheduleReconnect(): void {
    if (reconnectTimer !== null || stopped) return;
    const wait = reconnectDelay;
    reconnectDelay = Math.min(reconnectDelay * 2, RECONNECT_MAX_DELAY_MS);
    reconnectTimer = startTimer(wait, () => {
      reconnectTimer = null;
      void open();
    });
  }

  function failed(mine: number): void {
    if (mine !== generation) return;
    connection = null;
    options.onConnectedChange(false);
    scheduleReconnect();
  }

  function openWithEventSource(openSource: OpenEventSource, url: string, mine: number): void {
    const source = openSource(url);
    // Only where the source tells when it opens can an unanswered one be given up.
    const openWait =
      'onopen' in source
        ? startTimer(STREAM_OPEN_TIMEOUT_MS, () => {
            if (mine !== generation) return;
            source.close();
            failed(mine);
          })
        : null;
    connection = {
      close: () => {
        cancelTimer(openWait);
        source.close();
      },
    };
    if ('onopen' in source) {
      source.onopen = () => {
        cancelTimer(openWait);
        if (mine === generation) opened();
      };
    }
    options.onConnectedChange(true);
    source.addEventListener('change', (event) => {
      if (mine === generation && isChangeData(event.data)) options.onChange();
    });
    source.onerror = () => {
      if (mine !== generation) return;
      cancelTimer(openWait);
      source.close();
      failed(mine);
    };
  }

  async function openStreamedGet(url: string, mine: number): Promise<void> {
    const controller = new AbortController();
    connection = {
      close: () => {
        controller.abort();
      },
    };
    const openWait = startTimer(STREAM_OPEN_TIMEOUT_MS, () => {
      controller.abort();
    });
    try {
      const response = await options.fetch(url, {
        headers: { Accept: 'text/event-stream', 'Cache-Control': 'no-cache' },
        signal: controller.signal,
      });
      cancelTimer(openWait);
      if (!response.ok || response.body === null) throw new Error(`sse HTTP ${response.status}`);
      if (mine !== generation) return;
      options.onConnectedChange(true);
      opened();
      const parser = createSseParser((event) => {
        if (mine === generation && event.event === 'change' && isChangeData(event.data)) {
          options.onChange();
        }
      });
      const reader = response.body.getReader();
      const decoder = new TextDecoder();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parser.push(decoder.decode(value, { stream: true }));
      }
      throw new Error('sse-eof');
    } catch {
      failed(mine);
    } finally {
      cancelTimer(openWait);
    }
  }

  /**
   * The backend answered a connection. Only then does the reconnect delay start over: a
   * link that cuts connections every few seconds must not push it to its ceiling.
   */
  function opened(): void {
    reconnectDelay = RECONNECT_FIRST_DELAY_MS;
    options.onOpen?.();
    if (openedBefore) options.onChange();
    openedBefore = true;
  }

  function mayOpen(): boolean {
    return !stopped && connection === null && options.canOpen();
  }

  async function open(): Promise<void> {
    if (!mayOpen()) return;
    generation += 1;
    const mine = generation;
    const url = await options.streamUrl();
    if (mine !== generation || !mayOpen()) return;
    if (url === null) return; // Signed out: nothing to reconnect for.
    if (options.openEventSource !== null) {
      try {
        openWithEventSource(options.openEventSource, url, mine);
        return;
      } catch {
        connection = null; // The EventSource could not be made: read the stream by hand.
      }
    }
    await openStreamedGet(url, mine);
  }

  return {
    allow() {
      stopped = false;
    },
    open,
    revive() {
      if (stopped) return;
      cancelTimer(reconnectTimer);
      reconnectTimer = null;
      reconnectDelay = RECONNECT_FIRST_DELAY_MS;
      const current = connection;
      if (current !== null) {
        generation += 1;
        connection = null;
        current.close();
        options.onConnectedChange(false);
      }
      void open();
    },
    stop() {
      stopped = true;
      openedBefore = false;
      generation += 1;
      cancelTimer(reconnectTimer);
      reconnectTimer = null;
      const current = connection;
      connection = null;
      current?.close();
      options.onConnectedChange(false);
    },
  };
}
