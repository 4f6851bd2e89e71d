/**
 * The shared HTTP client of the console: base URL, time-out, JSON headers, the session's
 * bearer token, the forced-offline guard, the cap on requests in flight, and the report
 * of an expired session. Every backend call except the sync engine's own requests goes
 * through `api`; those stay outside the cap, so the change stream and the push always
 * find a connection.
 */
import { getApiBaseUrl } from '../config';
import { now, startTimer, cancelTimer } from '../platform/clock';
import { httpFetch } from '../platform/network';
import { ensureForcedOfflineHydrated, isForcedOffline } from '../storage/forcedOffline';
import { ApiError, type ApiResponse } from './apiError';
import { isSignOfLife, reportBackendAnswer } from './backendAnswers';
import { buildQuery, withQuery, type QueryParams } from './query';
import { createRequestSlots, SlotWaitExpired } from './requestSlots';
import { getToken, isTokenExpired, tokenFromAuthorizationHeader } from './token';

export { getToken } from './token';

export const DEFAULT_TIMEOUT_MS = 10_000;
export const OFFLINE_MODE_MESSAGE = 'Offline mode is on';
/**
 * Requests of this client in flight at once. A browser keeps six connections per host;
 * the change stream, a pull, a push and the engine's health check need up to four, and
 * this cap leaves them room even while a dead link holds every request it was given.
 */
export const MAX_CONCURRENT_REQUESTS = 3;
/**
 * Longest wait for a free slot (or the request's own time-out when shorter); a request
 * still queued then fails as a network error, unsent. A busy screen's burst of requests
 * on a slow link must not fail merely for waiting its turn.
 */
export const MAX_QUEUE_WAIT_MS = 10_000;

const slots = createRequestSlots(MAX_CONCURRENT_REQUESTS);

export type ResponseType = 'json' | 'text' | 'blob' | 'arraybuffer';

export interface RequestConfig {
  params?: QueryParams;
  headers?: Readonly<Record<string, string>>;
  /** Milliseconds before the request is abandoned as unanswered. */
  timeout?: number;
  /** How a successful body is read; error bodies are always read as JSON (or text). */
  responseType?: ResponseType;
  /** Lets the caller abandon the request (it then fails without a response). */
  signal?: AbortSignal;
  /** Told what goes out, just before it is sent. */
  onSend?: (sent: SentRequest) => void;
}

/** A request as it was sent, for code that must check what went out. */
export interface SentRequest {
  method: string;
  url: string;
  headers: Headers;
}

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

let onUnauthorized: (() => unknown) | null = null;

/** Registers what to do when an expired session gets a 401; replaces an earlier one. */
export function setOnUnauthorized(callback: (() => unknown) | null): void {
  onUnauthorized = callback;
}

export function getBaseURL(): string {
  return getApiBaseUrl();
}

function encodeBody(body: unknown, headers: Headers): BodyInit | undefined {
  if (body === undefined || body === null) return undefined;
  if (body instanceof FormData) {
    // fetch writes the multipart boundary into the header itself; a fixed header would
    // leave the server unable to split the parts.
    headers.delete('Content-Type');
    return body;
  }
  return JSON.stringify(body);
}

function parseText(text: string): unknown {
  if (text === '') return '';
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

async function readBody(response: Response, type: ResponseType): Promise<unknown> {
  switch (type) {
    case 'text':
      return response.text();
    case 'blob':
      return response.blob();
    case 'arraybuffer':
      return response.arrayBuffer();
    case 'json':
      return parseText(await response.text());
  }
}

function reportIfExpired(error: ApiError, sent: SentRequest): void {
  if (error.response?.status !== 401 || onUnauthorized === null) return;
  const authorization = sent.headers.get('Authorization');
  if (authorization === null || sent.url.includes('/auth/')) return;
  if (!isTokenExpired(tokenFromAuthorizationHeader(authorization), now())) return;
  try {
    void Promise.resolve(onUnauthorized()).catch((failure: unknown) => {
      console.warn('[api] Ending the expired session failed', failure);
    });
  } catch (failure) {
    console.warn('[api] Ending the expired session failed', failure);
  }
}

/** Sends once a slot is free; a request that finds none in time fails as unanswered. */
async function sendInTurn(
  sent: SentRequest,
  body: BodyInit | undefined,
  config: RequestConfig,
): Promise<ApiResponse> {
  const timeoutMs = config.timeout ?? DEFAULT_TIMEOUT_MS;
  let release: () => void;
  try {
    release = await slots.acquire(Math.min(timeoutMs, MAX_QUEUE_WAIT_MS), config.signal);
  } catch (cause) {
    const details = { method: sent.method, url: sent.url, cause };
    if (cause instanceof SlotWaitExpired) {
      throw new ApiError('Network Error', { ...details, kind: 'network' });
    }
    throw new ApiError('Request aborted', { ...details, kind: 'aborted' });
  }
  try {
    return await send(sent, body, config, timeoutMs);
  } finally {
    release();
  }
}

async function send(
  sent: SentRequest,
  body: BodyInit | undefined,
  config: RequestConfig,
  timeoutMs: number,
): Promise<ApiResponse> {
  const controller = new AbortController();
  const timeout = new Error(`timeout of ${timeoutMs}ms exceeded`);
  const timer = startTimer(timeoutMs, () => {
    controller.abort(timeout);
  });
  const abortFromCaller = () => {
    controller.abort();
  };
  config.signal?.addEventListener('abort', abortFromCaller);
  const details = { method: sent.method, url: sent.url };
  try {
    if (config.signal?.aborted === true) controller.abort();
    let response: Response;
    let data: unknown;
    try {
      response = await httpFetch(sent.url, {
        method: sent.method,
        headers: sent.headers,
        body,
        signal: controller.signal,
      });
      const ok = response.status >= 200 && response.status < 300;
      data = await readBody(response, ok ? (config.responseType ?? 'json') : 'json');
    } catch (cause) {
      if (controller.signal.reason === timeout) {
        throw new ApiError(timeout.message, {
          ...details,
          kind: 'timeout',
          cause,
        });
      }
      if (controller.signal.aborted) {
        throw new ApiError('Request aborted', { ...details, kind: 'aborted', cause });
      }
      throw new ApiError('Network Error', { ...details, kind: 'network', cause });
    }
    if (isSignOfLife(response.status)) reportBackendAnswer();
    const answer: ApiResponse = { status: response.status, headers: response.headers, data };
    if (response.status < 200 || response.status >= 300) {
      throw new ApiError(`Request failed with status code ${response.status}`, {
        ...details,
        kind: 'http',
        response: answer,
      });
    }
    return answer;
  } finally {
    cancelTimer(timer);
    config.signal?.removeEventListener('abort', abortFromCaller);
  }
}

/**
 * Sends one request: token, then the forced-offline guard, then the request; a 401 on
 * an expired session is reported before the error reaches the caller.
 */
export async function request<T = unknown>(
  method: Method,
  path: string,
  body?: unknown,
  config: RequestConfig = {},
): Promise<ApiResponse<T>> {
  const url = withQuery(getBaseURL() + path, buildQuery(config.params));
  const headers = new Headers({ 'Content-Type': 'application/json', ...config.headers });
  const token = await getToken();
  if (token !== null) headers.set('Authorization', `Bearer ${token}`);

  await ensureForcedOfflineHydrated();
  if (isForcedOffline() && !url.includes('/auth')) {
    throw new ApiError(OFFLINE_MODE_MESSAGE, { kind: 'offline', method, url });
  }

  const sent: SentRequest = { method, url, headers };
  config.onSend?.(sent);
  try {
    return (await sendInTurn(sent, encodeBody(body, headers), config)) as ApiResponse<T>;
  } catch (error) {
    if (error instanceof ApiError) reportIfExpired(error, sent);
    throw error;
  }
}

/** The configured client. */
export const api = {
  get: <T = unknown>(path: string, config?: RequestConfig) =>
    request<T>('GET', path, undefined, config),
  delete: <T = unknown>(path: string, config?: RequestConfig & { data?: unknown }) =>
    request<T>('DELETE', path, config?.data, config),
  post: <T = unknown>(path: string, body?: unknown, config?: RequestConfig) =>
    request<T>('POST', path, body, config),
  put: <T = unknown>(path: string, body?: unknown, config?: RequestConfig) =>
    request<T>('PUT', path, body, config),
  patch: <T = unknown>(path: string, body?: unknown, config?: RequestConfig) =>
    request<T>('PATCH', path, body, config),
};
