/**
 * Work the till can do ahead of need, run when the main thread has nothing else to do so
 * it never delays a frame the cashier is waiting for.
 */

/** Runs `work` once the page is idle (within `timeoutMs` at the latest); returns a cancel. */
export function whenIdle(work: () => void, timeoutMs = 500): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const handle = window.requestIdleCallback(work, { timeout: timeoutMs });
    return () => {
      window.cancelIdleCallback(handle);
    };
  }
  const timer = window.setTimeout(work, 0);
  return () => {
    window.clearTimeout(timer);
  };
}

/** Runs `work` just after the next frame is painted, so it does not hold that frame back. */
export function afterNextPaint(work: () => void): void {
  requestAnimationFrame(() => {
    window.setTimeout(work, 0);
  });
}
