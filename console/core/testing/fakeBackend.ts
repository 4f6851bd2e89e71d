/**
 * A fake network for unit tests: a `fetch` that answers from route handlers with real
 * `Response` objects, records every request, and honours abort signals the way the
 * browser's fetch does. The integration tests run against the real backend instead.
 */
import type { FetchFn } from '../platform/network';

export const TEST_BASE_URL = 'http://127.0.0.1:8787/api/v1';

export interface RecordedRequest {
  method: string;
  url: URL;
  /** The path below the API base, e.g. "/sync/pull". */
  path: string;
  headers: Headers;
  /** Parsed JSON, the FormData as sent, or null. */
  body: unknown;
  signal: AbortSignal | null;
  /** Date.now() when it was sent (fake time under fake timers). */
  at: number;
}

export type Handler = (request: RecordedRequest) => Response | Promise<Response>;

export function jsonResponse(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json' },
  });
}

function abortError(): DOMException {
  return new DOMException('This operation was aborted', 'AbortError');
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((onResolve, onReject) => {
    resolve = onResolve;
    reject = onReject;
  });
  return { promise, resolve, reject };
}

/** A server-sent event stream that a test writes to and ends. */
export interface SseStream {
  response: Response;
  send(text: string): void;
  end(): void;
}

export function sseStream(request: RecordedRequest): SseStream {
  const encoder = new TextEncoder();
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({
    start(streamController) {
      controller = streamController;
    },
  });
  request.signal?.addEventListener('abort', () => {
    controller.error(abortError());
  });
  return {
    response: new Response(body, { status: 200, headers: { 'Content-Type': 'text/event-stream' } }),
    send: (text) => {
      controller.enqueue(encoder.encode(text));
    },
    end: () => {
      controller.close();
    },
  };
}

export class FakeBackend {
  readonly requests: RecordedRequest[] = [];
  /** While true, every request fails as when the network is down. */
  offline = false;
  private readonly routes: { method: string; path: string; handler: Handler }[] = [];

  on(method: string, path: string, handler: Handler): this {
    this.routes.unshift({ method, path, handler });
    return this;
  }

  requestsTo(method: string, path: string): RecordedRequest[] {
    return this.requests.filter((request) => request.method === method && request.path === path);
  }

  readonly fetch: FetchFn = async (input, init = {}) => {
    const url = new URL(input);
    const base = new URL(TEST_BASE_URL);
    const path = url.pathname.startsWith(base.pathname)
      ? url.pathname.slice(base.pathname.length)
      : url.pathname;
    const rawBody = init.body;
    let body: unknown = null;
    if (typeof rawBody === 'string') body = JSON.parse(rawBody) as unknown;
    else if (rawBody instanceof FormData) body = rawBody;
    const request: RecordedRequest = {
      method: init.method ?? 'GET',
      url,
      path,
      headers: new Headers(init.headers),
      body,
      signal: init.signal ?? null,
      at: Date.now(),
    };
    this.requests.push(request);
    const signal = request.signal;
    if (signal?.aborted === true) throw abortError();
    if (this.offline) throw new TypeError('fetch failed');
    const route = this.routes.find((r) => r.method === request.method && r.path === path);
    const answer = Promise.resolve(
      route === undefined ? jsonResponse(404, { error: 'Not found' }) : route.handler(request),
    );
    if (signal === null) return answer;
    return Promise.race([
      answer,
      new Promise<never>((_resolve, reject) => {
        signal.addEventListener('abort', () => {
          reject(abortError());
        });
      }),
    ]);
  };
}
