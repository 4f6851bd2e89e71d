/** The sync engine's own requests to the backend: JSON, bearer token, time-out, abortable. */
import { cancelTimer, startTimer } from '../platform/clock';
import type { FetchFn } from '../platform/network';

/** A failure whose message is the text the status record shows. */
export class SyncFailure extends Error {}

/**
 * Why a request was aborted when the backend answered again: it had been sent into a link
 * that may still hold it, so it is sent afresh instead of being waited out.
 */
export class StaleRequest extends SyncFailure {
  constructor() {
    super('sent again after the backend answered');
  }
}

export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

export interface SyncRequestDeps {
  fetch: FetchFn;
  getToken: () => Promise<string | null>;
  /** Requests in flight, so that a stop can abort them. */
  inFlight: Set<AbortController>;
  timeoutMs: number;
  /**
   * Told once when no answer has arrived within `answerWaitMs`; the request itself goes
   * on until its time-out, since a slow link may still deliver it.
   */
  onNoAnswer?: { answerWaitMs: number; notify: () => void };
}

/**
 * Sends one request and reads its answer. A successful answer's body must be JSON; an
 * error status comes back as the status with no body. Rejects when no answer arrived in
 * time, when the network failed, or when the request was aborted (with the abort's
 * reason when that is a `SyncFailure`).
 */
export async function syncRequest(
  deps: SyncRequestDeps,
  url: string,
  init: {
    method: string;
    body?: string;
    /** Given a successful answer's text before it is parsed. */
    beforeParse?: (text: string) => void;
  },
): Promise<{ status: number; body: unknown }> {
  const controller = new AbortController();
  deps.inFlight.add(controller);
  const timeout = new SyncFailure(`no answer within ${deps.timeoutMs} ms`);
  // The time-out aborts the fetch, which ends its connection as well as the promise.
  const timer = startTimer(deps.timeoutMs, () => {
    controller.abort(timeout);
  });
  const slow = deps.onNoAnswer;
  const slowTimer = slow === undefined ? null : startTimer(slow.answerWaitMs, slow.notify);
  try {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    const token = await deps.getToken();
    if (token !== null) headers.Authorization = `Bearer ${token}`;
    const { beforeParse, ...request } = init;
    const response = await deps.fetch(url, { ...request, headers, signal: controller.signal });
    cancelTimer(slowTimer);
    const text = await response.text();
    if (!response.ok) return { status: response.status, body: null };
    beforeParse?.(text);
    try {
      return { status: response.status, body: JSON.parse(text) as unknown };
    } catch {
      throw new SyncFailure('unreadable answer from the backend');
    }
  } catch (error) {
    const reason: unknown = controller.signal.reason;
    if (controller.signal.aborted && reason instanceof SyncFailure) throw reason;
    throw error;
  } finally {
    cancelTimer(timer);
    cancelTimer(slowTimer);
    deps.inFlight.delete(controller);
  }
}
