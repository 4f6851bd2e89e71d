/** The sync engine's own requests to the backend: JSON, bearer token, time-out, abortable. */
import { cancelTimer, startTimer } from '../platform/clock';
import type { FetchFn } from '../platform/network';

/** A failure whose message is the text the status record shows. */
export class SyncFailure extends Error {}

export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

export interface SyncRequestDeps {
  fetch: FetchFn;
  getToken: () => Promise<string | null>;
  /** Requests in flight, so that a stop can abort them. */
  inFlight: Set<AbortController>;
  timeoutMs: number;
}

/**
 * Sends one request and reads its answer. A successful answer's body must be JSON; an
 * error status comes back as the status with no body. Rejects when no answer arrived in
 * time, when the network failed, or when the request was aborted.
 */
export async function syncRequest(
  deps: SyncRequestDeps,
  url: string,
  init: { method: string; body?: string },
): Promise<{ status: number; body: unknown }> {
  const controller = new AbortController();
  deps.inFlight.add(controller);
  const timeout = new SyncFailure(`no answer within ${deps.timeoutMs} ms`);
  const timer = startTimer(deps.timeoutMs, () => {
    controller.abort(timeout);
  });
  try {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    const token = await deps.getToken();
    if (token !== null) headers.Authorization = `Bearer ${token}`;
    const response = await deps.fetch(url, { ...init, headers, signal: controller.signal });
    const text = await response.text();
    if (!response.ok) return { status: response.status, body: null };
    try {
      return { status: response.status, body: JSON.parse(text) as unknown };
    } catch {
      throw new SyncFailure('unreadable answer from the backend');
    }
  } catch (error) {
    if (controller.signal.reason === timeout) throw timeout;
    throw error;
  } finally {
    cancelTimer(timer);
    deps.inFlight.delete(controller);
  }
}
