/**
 * Where the console runs decides how a receipt can be printed silently: through the
 * desktop shell's print commands, through a printer the browser grants to the page, or
 * not at all (then only the print dialog is left). Decided once per page load.
 */
import { getShell, invokeShell, type ShellCommand, type ShellCommandArgs } from '../core/shell';
import { activeBrowserPrinter } from './browserPrinterStore';
import { browserDeviceApis, type BrowserDeviceApis, type BrowserPrinter } from './browserPrinters';

export type HostKind = 'desktop-shell' | 'browser-printer-host' | 'plain-browser';

/** What routing and discovery need from the page they run in. */
export interface PrintHost {
  readonly kind: HostKind;
  /** The printer that takes bytes on a browser printer host; null when none is chosen. */
  activeDevice(): BrowserPrinter | null;
  /** Runs a shell command; only called on the desktop shell. */
  invoke<C extends ShellCommand>(command: C, args: ShellCommandArgs[C]): Promise<unknown>;
  /** The browser's device interfaces; only used on a browser printer host. */
  deviceApis(): BrowserDeviceApis;
}

export function detectHostKind(
  hasShell: boolean = getShell() !== null,
  apis: BrowserDeviceApis = browserDeviceApis(),
): HostKind {
  if (hasShell) return 'desktop-shell';
  if (apis.usb !== null || apis.serial !== null) return 'browser-printer-host';
  return 'plain-browser';
}

/** True where receipts can go to a printer without the print dialog. */
export function silentPrintHost(kind: HostKind): boolean {
  return kind !== 'plain-browser';
}

/** A host of the given kind backed by the page's own shell bridge and browser devices. */
export function createPrintHost(kind: HostKind): PrintHost {
  return {
    kind,
    activeDevice: activeBrowserPrinter,
    invoke: invokeShell,
    deviceApis: browserDeviceApis,
  };
}

let pageHost: PrintHost | null = null;

/** The host this page runs on, detected on first use. */
export function pagePrintHost(): PrintHost {
  pageHost ??= createPrintHost(detectHostKind());
  return pageHost;
}
