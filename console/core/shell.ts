/**
 * Typed access to the desktop shell's bridge.
 *
 * The Qt shell injects `window.kovrinShell` before any page script runs. The same
 * build also runs in an ordinary browser, where the object is absent, so every caller
 * goes through getShell() and handles null.
 */

/** Arguments of each command the shell answers, keyed by command name. */
export interface ShellCommandArgs {
  discover_printers: { scanLan: boolean };
  print_escpos_spooler: { printerName: string; bytes: number[] };
  print_escpos: { host: string; port: number; bytes: number[] };
  print_escpos_serial: { portName: string; baud: number | null; bytes: number[] };
}

export type ShellCommand = keyof ShellCommandArgs;

export interface ShellNotificationMessage {
  title: string;
  body: string;
}

export interface ShellNotification {
  isPermissionGranted(): Promise<boolean>;
  requestPermission(): Promise<string>;
  send(message: ShellNotificationMessage): void;
}

export interface KovrinShell {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  notification: ShellNotification;
}

declare global {
  interface Window {
    // Typed as unknown on purpose: whatever is there was put by another program and
    // is only trusted after isShellShaped() has looked at it.
    kovrinShell?: unknown;
    kovrinConfig?: unknown;
  }
}

export class ShellUnavailableError extends Error {
  constructor(command: ShellCommand) {
    super(`The desktop shell is not available to run ${command}.`);
    this.name = 'ShellUnavailableError';
  }
}

function isShellShaped(value: unknown): value is KovrinShell {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { invoke?: unknown }).invoke === 'function'
  );
}

/** The shell's bridge, or null when the console runs in a plain browser. */
export function getShell(): KovrinShell | null {
  if (typeof window === 'undefined') return null;
  const candidate = window.kovrinShell;
  return isShellShaped(candidate) ? candidate : null;
}

export function isDesktopShell(): boolean {
  return getShell() !== null;
}

/**
 * Runs a shell command. Rejects with ShellUnavailableError outside the shell, and with
 * whatever the shell rejects with (or throws) inside it.
 */
export async function invokeShell<C extends ShellCommand>(
  command: C,
  args: ShellCommandArgs[C],
): Promise<unknown> {
  const shell = getShell();
  if (shell === null) throw new ShellUnavailableError(command);
  // Called as a method: the bridge object may rely on `this`.
  return shell.invoke(command, args);
}
