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

export interface EventStreamOptions {
  /** The stream URL for the current session token, or null when there is no token. */
  streamUrl: () => Promise<string | null>;
  fetch: FetchFn;
  openEventSource: OpenEventSource | null;
  /** False while the engine is not started or forced offline is on. */
  canOpen: () => boolean;
  onChange: () => void;
  onConnectedChange: (connected: boolean) => void;
}

export interface EventStream {
  /** Lets the stream open (again) after a stop. */
  allow(): void;
  open(): Promise<void>;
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
    connection = {
      close: () => {
        source.close();
      },
    };
    options.onConnectedChange(true);
    source.addEventListener('change', (event) => {
      if (mine === generation && isChangeData(event.data)) options.onChange();
    });
    source.onerror = () => {
      if (mine !== generation) return;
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
    try {
      const response = await options.fetch(url, {
        headers: { Accept: 'text/event-stream', 'Cache-Control': 'no-cache' },
        signal: controller.signal,
      });
      if (!response.ok || response.body === null) throw new Error(`sse HTTP ${response.status}`);
      if (mine !== generation) return;
      options.onConnectedChange(true);
      reconnectDelay = RECONNECT_FIRST_DELAY_MS;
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
    }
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
    stop() {
      stopped = true;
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
