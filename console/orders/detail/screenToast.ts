/**
 * The order screen's toast: one at a time, a new one replacing the old, each shown for
 * 3,500 ms from its own appearance. An older toast's timer ends with that toast, so it
 * can never cut a newer one short.
 */
import { cancelTimer, startTimer, type TimerId } from '../../core/platform/clock';

export const TOAST_MS = 3_500;

export type ScreenToastKind = 'success' | 'error';

export interface ScreenToast {
  readonly id: number;
  readonly text: string;
  readonly kind: ScreenToastKind;
}

export interface ScreenToastController {
  readonly show: (text: string, kind?: ScreenToastKind) => void;
  readonly current: () => ScreenToast | null;
  readonly subscribe: (listener: () => void) => () => void;
  /** Stops the timer (the screen has gone). */
  readonly dispose: () => void;
}

export function createScreenToast(): ScreenToastController {
  let shown: ScreenToast | null = null;
  let timer: TimerId | null = null;
  let nextId = 1;
  const listeners = new Set<() => void>();
  const changed = () => {
    for (const listener of listeners) listener();
  };

  return {
    show: (text, kind = 'success') => {
      cancelTimer(timer);
      const toast = { id: nextId, text, kind };
      nextId += 1;
      shown = toast;
      timer = startTimer(TOAST_MS, () => {
        if (shown?.id !== toast.id) return;
        shown = null;
        timer = null;
        changed();
      });
      changed();
    },
    current: () => shown,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    dispose: () => {
      cancelTimer(timer);
      timer = null;
      listeners.clear();
    },
  };
}
