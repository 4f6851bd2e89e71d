/** Long work done in slices, giving the window back between them to paint and take input. */

/**
 * Resolves on the next turn of the event loop, after pending input and paint. A message
 * to a fresh channel is used rather than a timer: timers nested this deep are clamped to
 * 4 ms each, which adds up over hundreds of slices.
 */
export function yieldToScreen(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Rows handled per slice by the checks that walk the whole table. */
export const ROWS_PER_SLICE = 500;

/** Calls `work(start, end)` over 0..count in slices of `size`, yielding between slices. */
export async function inSlices(
  count: number,
  size: number,
  work: (start: number, end: number) => void,
): Promise<void> {
  for (let start = 0; start < count; start += size) {
    if (start > 0) await yieldToScreen();
    work(start, Math.min(count, start + size));
  }
}
