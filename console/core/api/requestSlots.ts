/**
 * A cap on the requests in flight at once. A browser opens only a few connections to one
 * host; ordinary requests left hanging by a dead link must not take them all, or the
 * change stream and the sync push could not get out when the backend is back.
 */
import { cancelTimer, startTimer } from '../platform/clock';

/** A request that found no free slot within its wait. */
export class SlotWaitExpired extends Error {}

export interface RequestSlots {
  /**
   * Resolves with the function that frees the slot once one is free; rejects with
   * `SlotWaitExpired` when none was free within `waitMs`, or with the signal's reason
   * when the caller gives up first.
   */
  acquire(waitMs: number, signal?: AbortSignal): Promise<() => void>;
  readonly inUse: number;
  readonly waiting: number;
}

interface Waiter {
  grant(): void;
}

export function createRequestSlots(limit: number): RequestSlots {
  if (!Number.isInteger(limit) || limit < 1) {
    throw new Error(`A request cap needs a whole number above 0, got ${String(limit)}`);
  }
  let inUse = 0;
  const queue: Waiter[] = [];

  function releaser(): () => void {
    let released = false;
    return () => {
      if (released) return;
      released = true;
      const next = queue.shift();
      if (next === undefined) inUse -= 1;
      else next.grant(); // The slot passes straight on.
    };
  }

  return {
    acquire(waitMs, signal) {
      if (signal?.aborted === true) return Promise.reject(signal.reason as Error);
      if (inUse < limit && queue.length === 0) {
        inUse += 1;
        return Promise.resolve(releaser());
      }
      return new Promise((resolve, reject) => {
        const leave = () => {
          const at = queue.indexOf(waiter);
          if (at >= 0) queue.splice(at, 1);
          cancelTimer(timer);
          signal?.removeEventListener('abort', onAbort);
        };
        const onAbort = () => {
          leave();
          reject(signal?.reason as Error);
        };
        const waiter: Waiter = {
          grant: () => {
            leave();
            resolve(releaser());
          },
        };
        const timer = startTimer(waitMs, () => {
          leave();
          reject(new SlotWaitExpired(`no free connection within ${waitMs} ms`));
        });
        signal?.addEventListener('abort', onAbort);
        queue.push(waiter);
      });
    },
    get inUse() {
      return inUse;
    },
    get waiting() {
      return queue.length;
    },
  };
}
