import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeClock } from '../testing/fakeClock';
import type { PushData } from './pushNotifications';
import { UNREAD_POLL_MS, startUnreadPolling, type ForegroundSignal } from './unreadPolling';

/** A console whose front/back state a test flips, as the window goes to the tray and back. */
class ShellWindow implements ForegroundSignal {
  foreground = true;
  private readonly listeners = new Set<(foreground: boolean) => void>();
  isForeground() {
    return this.foreground;
  }
  subscribe(listener: (foreground: boolean) => void) {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
  set(foreground: boolean) {
    this.foreground = foreground;
    for (const listener of this.listeners) listener(foreground);
  }
  get listening() {
    return this.listeners.size;
  }
}

class Push {
  received = new Set<(data: PushData) => void>();
  tapped = new Set<(data: PushData) => void>();
  onReceived(listener: (data: PushData) => void) {
    this.received.add(listener);
    return () => this.received.delete(listener);
  }
  onTapped(listener: (data: PushData) => void) {
    this.tapped.add(listener);
    return () => this.tapped.delete(listener);
  }
}

let shellWindow: ShellWindow;
let push: Push;
let refreshes: number;
let registrations: number;
let opened: string[];
let stop: () => void;

/** Lets the refresh calls queued on microtasks run. */
async function settle() {
  await vi.advanceTimersByTimeAsync(0);
}

function start(options: { foreground?: boolean; refresh?: () => unknown } = {}) {
  shellWindow.foreground = options.foreground ?? true;
  stop = startUnreadPolling({
    refreshUnreadCount:
      options.refresh ??
      (() => {
        refreshes += 1;
      }),
    registerPush: () => {
      registrations += 1;
    },
    foreground: shellWindow,
    push,
    openLink: (link) => opened.push(link),
  });
}

beforeEach(() => {
  useFakeClock();
  shellWindow = new ShellWindow();
  push = new Push();
  refreshes = 0;
  registrations = 0;
  opened = [];
});

afterEach(() => {
  stop();
  vi.useRealTimers();
});

describe('unread count polling', () => {
  it('refreshes and registers for push at once, then every 30 s in front', async () => {
    start();
    await settle();
    expect([refreshes, registrations]).toEqual([1, 1]);
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS - 1);
    expect(refreshes).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshes).toBe(2);
    await vi.advanceTimersByTimeAsync(2 * UNREAD_POLL_MS);
    expect(refreshes).toBe(4);
    expect(registrations).toBe(1);
  });

  it('pauses behind the tray and refreshes on coming back, with a fresh period', async () => {
    start();
    await settle();
    await vi.advanceTimersByTimeAsync(10_000);
    shellWindow.set(false);
    await vi.advanceTimersByTimeAsync(5 * UNREAD_POLL_MS);
    expect(refreshes).toBe(1);

    shellWindow.set(true);
    await settle();
    expect(refreshes).toBe(2);
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS - 1);
    expect(refreshes).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshes).toBe(3);
  });

  it('started in the background waits for the front before polling', async () => {
    start({ foreground: false });
    await settle();
    await vi.advanceTimersByTimeAsync(3 * UNREAD_POLL_MS);
    expect(refreshes).toBe(1);
  });

  it('refreshes on a push and opens a tapped push’s deep link', async () => {
    start();
    await settle();
    for (const listener of push.received) listener({ type: 'payout' });
    await settle();
    expect(refreshes).toBe(2);
    expect(opened).toEqual([]);

    for (const listener of push.tapped) listener({ type: 'order_update', order_id: 'o5' });
    for (const listener of push.tapped) listener({});
    await settle();
    expect(opened).toEqual(['/order/o5']);
    expect(refreshes).toBe(4);
  });

  it('keeps polling when a refresh fails', async () => {
    start({
      refresh: () => {
        refreshes += 1;
        throw new Error('offline');
      },
    });
    await vi.advanceTimersByTimeAsync(2 * UNREAD_POLL_MS);
    expect(refreshes).toBe(3);
  });

  it('stops the timer and every listener', async () => {
    start();
    await settle();
    stop();
    shellWindow.set(true);
    await vi.advanceTimersByTimeAsync(5 * UNREAD_POLL_MS);
    expect(refreshes).toBe(1);
    expect([shellWindow.listening, push.received.size, push.tapped.size]).toEqual([0, 0, 0]);
  });
});
