/**
 * The console's only access to the Web Locks API (`navigator.locks`): a named lock that
 * at most one tab of the origin holds at a time. The browser hands a lock to the next tab
 * waiting for it as soon as the holder releases it, closes or crashes.
 */

/** A request for a lock: waiting for it or holding it until `release`. */
export interface TabLockRequest {
  /** Gives the lock up, or stops waiting for it. */
  release(): void;
}

/** Asks for the lock `name`; `onHeld` runs once it is this tab's. */
export type RequestTabLock = (name: string, onHeld: () => void) => TabLockRequest;

interface LockManagerLike {
  request(
    name: string,
    options: { signal: AbortSignal },
    callback: () => Promise<void> | undefined,
  ): Promise<unknown>;
}

/** Requests locks from the web view's lock manager, or null where there is none. */
export function nativeTabLock(): RequestTabLock | null {
  const locks = (globalThis as { navigator?: { locks?: LockManagerLike } }).navigator?.locks;
  if (locks === undefined || typeof locks.request !== 'function') return null;
  return (name, onHeld) => {
    const waiting = new AbortController();
    let released = false;
    let letGo: (() => void) | null = null;
    locks
      .request(name, { signal: waiting.signal }, () => {
        if (released) return undefined;
        onHeld();
        // The lock stays this tab's until the promise settles.
        return new Promise<void>((resolve) => {
          letGo = resolve;
        });
      })
      .catch((error: unknown) => {
        // Aborting a request that was still waiting rejects it: that is the release.
        if (!released) console.warn(`[sync] The lock ${name} could not be requested`, error);
      });
    return {
      release() {
        if (released) return;
        released = true;
        waiting.abort();
        letGo?.();
      },
    };
  };
}
