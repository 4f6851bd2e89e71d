/**
 * Wall-clock time with sub-millisecond steps, comparable with the driver's
 * `performance.timeOrigin + performance.now()` on the same machine.
 */
export function epochNow(): number {
  return performance.timeOrigin + performance.now();
}
