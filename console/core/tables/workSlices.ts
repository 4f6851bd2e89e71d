/**
 * Long work on the page's one thread, done in slices that hand the event loop back in
 * between, so that a key press or a scan at the till is not held up behind it.
 */
import { startTimer } from '../platform/clock';

/** How long one slice may run before the page gets its turn. */
export const SLICE_MS = 8;

export interface WorkSlices {
  /** Whether the current slice has run its time. */
  sliceUsedUp(): boolean;
  /** Resolves once the page has had its turn; a new slice starts. */
  nextSlice(): Promise<void>;
}

/** Resolves after the tasks already waiting in the event loop have run. */
function yieldToPage(): Promise<void> {
  // A message is neither clamped to 4 ms when nested nor throttled in a hidden window,
  // as a zero-delay timer is.
  if (typeof MessageChannel !== 'function') {
    return new Promise((resolve) => {
      startTimer(0, resolve);
    });
  }
  const channel = new MessageChannel();
  return new Promise((resolve) => {
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

function timedSlices(): WorkSlices {
  let sliceStart = performance.now();
  return {
    sliceUsedUp: () => performance.now() - sliceStart >= SLICE_MS,
    async nextSlice() {
      await yieldToPage();
      sliceStart = performance.now();
    },
  };
}

let override: (() => WorkSlices) | null = null;

/** Slices for one piece of work, starting now. */
export function startSlicedWork(): WorkSlices {
  return (override ?? timedSlices)();
}

/** Puts other slicing under the work (tests); null returns to slices of `SLICE_MS`. */
export function setWorkSlices(make: (() => WorkSlices) | null): void {
  override = make;
}
