/**
 * The console's only access to wall-clock time and timers.
 *
 * Core modules call these instead of `Date.now` and `setTimeout`, so a test can drive
 * every delay of the sync engine and the table store with fake timers. The globals are
 * looked up on each call, never captured at import, for the same reason.
 */

export type TimerId = ReturnType<typeof globalThis.setTimeout>;
export type IntervalId = ReturnType<typeof globalThis.setInterval>;

/** Milliseconds since the epoch. */
export function now(): number {
  return Date.now();
}

/** The current time as ISO 8601 text (UTC). */
export function nowIso(): string {
  return new Date(now()).toISOString();
}

/** Runs `callback` once after `delayMs`. */
export function startTimer(delayMs: number, callback: () => void): TimerId {
  return globalThis.setTimeout(callback, delayMs);
}

export function cancelTimer(timer: TimerId | null): void {
  if (timer !== null) globalThis.clearTimeout(timer);
}

/** Runs `callback` every `periodMs` until cancelled. */
export function startInterval(periodMs: number, callback: () => void): IntervalId {
  return globalThis.setInterval(callback, periodMs);
}

export function cancelInterval(interval: IntervalId | null): void {
  if (interval !== null) globalThis.clearInterval(interval);
}
