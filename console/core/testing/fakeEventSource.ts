import type { EventSourceConnection } from '../platform/network';

/** An EventSource stand-in whose events and errors the test raises. */
export class FakeEventSource implements EventSourceConnection {
  onerror: ((event: Event) => void) | null = null;
  closed = false;
  private readonly listeners = new Map<string, ((event: MessageEvent<unknown>) => void)[]>();

  constructor(readonly url: string) {}

  addEventListener(type: string, listener: (event: MessageEvent<unknown>) => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  emit(type: string, data: string): void {
    for (const listener of this.listeners.get(type) ?? []) {
      listener(new MessageEvent(type, { data }));
    }
  }

  fail(): void {
    this.onerror?.(new Event('error'));
  }

  close(): void {
    this.closed = true;
  }
}

/** An EventSource stand-in that, like the browser's, tells when the backend answered. */
export class OpeningFakeEventSource extends FakeEventSource {
  onopen: ((event: Event) => void) | null = null;

  open(): void {
    this.onopen?.(new Event('open'));
  }
}

/**
 * Opens fake event sources and keeps every one it opened; with `tellsOpen`, sources that
 * report their opening (and are given up when they do not).
 */
export function fakeEventSources<Source extends FakeEventSource = FakeEventSource>(
  options: { tellsOpen?: boolean } = {},
) {
  const opened: Source[] = [];
  return {
    opened,
    open: (url: string) => {
      const source = (
        options.tellsOpen === true ? new OpeningFakeEventSource(url) : new FakeEventSource(url)
      ) as Source;
      opened.push(source);
      return source;
    },
    latest: () => opened.at(-1),
  };
}
