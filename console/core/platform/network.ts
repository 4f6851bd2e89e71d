/**
 * The console's only access to the network: `fetch` and the web view's `EventSource`.
 * Both are looked up when called, so tests can put a fake network in their place.
 */

export type FetchFn = (url: string, init?: RequestInit) => Promise<Response>;

export const httpFetch: FetchFn = (url, init) => globalThis.fetch(url, init);

/** The part of an `EventSource` that the sync engine uses. */
export interface EventSourceConnection {
  addEventListener(type: string, listener: (event: MessageEvent<unknown>) => void): void;
  onerror: ((event: Event) => void) | null;
  /** Where offered, called when the backend has answered and the stream is open. */
  onopen?: ((event: Event) => void) | null;
  close(): void;
}

export type OpenEventSource = (url: string) => EventSourceConnection;

/** Opens connections with the web view's `EventSource`, or null where there is none. */
export function nativeEventSource(): OpenEventSource | null {
  const EventSourceClass = (globalThis as { EventSource?: typeof EventSource }).EventSource;
  if (typeof EventSourceClass !== 'function') return null;
  return (url) => new EventSourceClass(url);
}
