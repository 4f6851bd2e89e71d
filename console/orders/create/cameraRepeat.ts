/**
 * The create-order camera keeps reading after each code, so a code still held up to it
 * would be read again a second later and add another unit. The same code is taken again
 * only once it has been out of sight for a moment (or after another code).
 */
export const REPEAT_GUARD_MS = 2_500;

export interface LastScan {
  code: string;
  at: number;
}

export function isRepeatScan(last: LastScan | null, code: string, at: number): boolean {
  return last?.code === code && at - last.at < REPEAT_GUARD_MS;
}
