import { vi } from 'vitest';

/**
 * Fake timers and Date, leaving setImmediate and the microtask queue real: fake
 * IndexedDB schedules its work with setImmediate and would stall under a fake one.
 */
export function useFakeClock(startMs = Date.parse('2025-03-04T09:00:00.000Z')): void {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
    now: startMs,
  });
}
