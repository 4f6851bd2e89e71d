/**
 * Keeps the bell's unread count fresh while a seller is signed in: at once, every 30
 * seconds while the console is in front, whenever it comes back to the front, and when a
 * push notification arrives or is tapped. No React here, so a test drives it with a fake
 * clock.
 */
import { cancelInterval, startInterval, type IntervalId } from '../platform/clock';
import { deeplinkForNotification } from './deepLinks';
import type { PushService } from './pushNotifications';

export const UNREAD_POLL_MS = 30_000;

/** Whether the console is in front, and news of it changing. */
export interface ForegroundSignal {
  isForeground(): boolean;
  subscribe(listener: (foreground: boolean) => void): () => void;
}

export interface UnreadPollingParts {
  refreshUnreadCount: () => unknown;
  registerPush: () => unknown;
  foreground: ForegroundSignal;
  push: Pick<PushService, 'onReceived' | 'onTapped'> | null;
  /** Opens a tapped notification's deep link. */
  openLink(link: string): void;
}

/** Starts polling; the returned function stops the timer and every listener. */
export function startUnreadPolling(parts: UnreadPollingParts): () => void {
  let stopped = false;
  let timer: IntervalId | null = null;

  const refresh = () => {
    if (stopped) return;
    // The store swallows its own failures; a throwing stand-in must not stop the poller.
    void Promise.resolve()
      .then(() => parts.refreshUnreadCount())
      .catch(() => undefined);
  };

  const startTimer = () => {
    timer ??= startInterval(UNREAD_POLL_MS, refresh);
  };
  const stopTimer = () => {
    cancelInterval(timer);
    timer = null;
  };

  const unsubscribers = [
    parts.foreground.subscribe((foreground) => {
      if (stopped) return;
      if (foreground) {
        refresh();
        // A fresh period from now: the count was just read.
        stopTimer();
        startTimer();
      } else {
        stopTimer();
      }
    }),
  ];
  if (parts.push !== null) {
    unsubscribers.push(parts.push.onReceived(refresh));
    unsubscribers.push(
      parts.push.onTapped((data) => {
        if (stopped) return;
        const link = deeplinkForNotification(data);
        if (link !== null) parts.openLink(link);
        refresh();
      }),
    );
  }

  refresh();
  void Promise.resolve()
    .then(() => parts.registerPush())
    .catch(() => undefined);
  if (parts.foreground.isForeground()) startTimer();

  return () => {
    stopped = true;
    stopTimer();
    for (const unsubscribe of unsubscribers) unsubscribe();
  };
}

/** The page's own visibility: hidden while the shell's window sits in the tray. */
export const documentForeground: ForegroundSignal = {
  isForeground() {
    return typeof document === 'undefined' || document.visibilityState !== 'hidden';
  },
  subscribe(listener) {
    if (typeof document === 'undefined') return () => undefined;
    const onChange = () => {
      listener(document.visibilityState !== 'hidden');
    };
    document.addEventListener('visibilitychange', onChange);
    return () => {
      document.removeEventListener('visibilitychange', onChange);
    };
  },
};
