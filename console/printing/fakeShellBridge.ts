/**
 * For unit tests: stands in for the desktop shell's bridge object on `window`, so the
 * console's own shell wrapper still runs. The real shell is a native program.
 */
import { vi } from 'vitest';

export type ShellInvoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** Installs a bridge whose `invoke` is a spy around the given answer. */
export function installFakeShell(invoke: ShellInvoke) {
  const spy = vi.fn(invoke);
  vi.stubGlobal('window', {
    kovrinShell: {
      invoke: spy,
      notification: {
        isPermissionGranted: () => Promise.resolve(false),
        requestPermission: () => Promise.resolve('denied'),
        send: () => undefined,
      },
    },
  });
  return spy;
}

/** The byte list of the nth shell call, as the bridge received it. */
export function sentBytes(spy: ReturnType<typeof installFakeShell>, call = 0): number[] {
  const bytes = spy.mock.calls[call]?.[1].bytes;
  return Array.isArray(bytes) ? (bytes as number[]) : [];
}

/**
 * What the shell rejects with: its display string itself, not an Error, exactly as the
 * native bridge hands it over.
 */
export function shellRejection(message: string): Promise<never> {
  // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors -- the bridge rejects with plain text
  return Promise.reject(message);
}

/** True when `run` (bytes, or a text as UTF-8) appears in `bytes` as one unbroken sequence. */
export function containsRun(bytes: readonly number[], run: string | readonly number[]): boolean {
  const needle = typeof run === 'string' ? [...new TextEncoder().encode(run)] : run;
  for (let start = 0; start + needle.length <= bytes.length; start += 1) {
    if (needle.every((byte, offset) => bytes[start + offset] === byte)) return true;
  }
  return false;
}
