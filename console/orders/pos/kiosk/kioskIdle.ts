/**
 * The kiosk's idle reset: a cart a customer walked away from is cleared, so the next
 * customer never starts on someone else's order. Nothing is cleared while a payment is
 * in flight; its time counts as activity.
 */
import { cancelInterval, now, startInterval, type IntervalId } from '../../../core/platform/clock';

export const KIOSK_IDLE_RESET_MS = 90_000;
export const KIOSK_IDLE_CHECK_MS = 5_000;

export interface IdleResetOptions {
  /** A payment the customer is in the middle of: a prompt waiting, a card pending, a result. */
  paymentInFlight: () => boolean;
  /** Clears the abandoned sale. */
  reset: () => void;
  clock?: () => number;
}

export interface IdleReset {
  /** The customer touched the screen or pressed a key. */
  touch: () => void;
  stop: () => void;
}

/** Checks every 5 s and resets after 90 s without a touch; the clock starts at creation. */
export function startIdleReset({
  paymentInFlight,
  reset,
  clock = now,
}: IdleResetOptions): IdleReset {
  let lastTouch = clock();
  let interval: IntervalId | null = startInterval(KIOSK_IDLE_CHECK_MS, () => {
    const at = clock();
    if (paymentInFlight()) {
      lastTouch = at;
      return;
    }
    if (at - lastTouch < KIOSK_IDLE_RESET_MS) return;
    lastTouch = at;
    reset();
  });
  return {
    touch() {
      lastTouch = clock();
    },
    stop() {
      cancelInterval(interval);
      interval = null;
    },
  };
}
