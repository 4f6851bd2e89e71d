/**
 * Every silent print goes through one route: the profile picks exactly one of the
 * shell's print commands (or the browser's chosen device), and a failure carries the
 * printer's own message unchanged, for the seller to read.
 */
import { encodeReceipt } from './encodeReceipt';
import { pagePrintHost, type PrintHost } from './printHost';
import { printerReady } from './printerStatus';
import type { PrinterProfile } from './printerProfile';
import type { ReceiptOrder, ReceiptStore } from './receiptTypes';
import { buildTestPage } from './testPage';

/** What a test page that reached the printer reports; anything else is a failure. */
export const TEST_PAGE_SENT_MESSAGE = 'Test page sent. Check the printer.';

export const WEB_NO_DEVICE_MESSAGE =
  'WEB_NO_DEVICE: no WebUSB printer bound - use the HTML template fallback';

/** How the shell's failure begins when a network printer took the bytes but never the job. */
export const PRINTER_NOT_RESPONDING = 'printer not responding at ';

/** A print that did not reach the printer; the message is fit to show as it is. */
export class PrintError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'PrintError';
  }
}

/** The text of a failure: the shell rejects with a plain display string. */
export function failureMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  // JSON.stringify gives undefined for undefined and functions.
  const shown = JSON.stringify(reason) as string | undefined;
  return shown ?? 'unknown print failure';
}

/** Sends the bytes to the profile's printer by exactly one command. */
export async function routePrintJob(
  profile: PrinterProfile,
  bytes: Uint8Array,
  host: PrintHost = pagePrintHost(),
): Promise<void> {
  try {
    if (host.kind === 'browser-printer-host') {
      const device = host.activeDevice();
      if (device === null) throw new PrintError(WEB_NO_DEVICE_MESSAGE);
      await device.write(bytes);
      return;
    }
    const list = Array.from(bytes);
    switch (profile.transport) {
      case 'usb':
        await host.invoke('print_escpos_spooler', {
          printerName: profile.printerName,
          bytes: list,
        });
        return;
      case 'bluetooth':
        // A paired Bluetooth printer is a serial port here; null asks for the usual 9600 baud.
        await host.invoke('print_escpos_serial', {
          portName: profile.comPort,
          baud: null,
          bytes: list,
        });
        return;
      default:
        await host.invoke('print_escpos', { host: profile.host, port: profile.port, bytes: list });
    }
  } catch (reason) {
    throw reason instanceof PrintError ? reason : new PrintError(failureMessage(reason));
  }
}

export interface SendReceiptOptions {
  /** Overrides the profile's drawer setting: false for card and M-Pesa sales. */
  openDrawer?: boolean;
  fallbackQrUrl?: string | null;
  merchantCopy?: boolean;
  copy?: boolean;
}

/** Encodes the receipt for the profile's paper and sends it to its printer. */
export async function sendReceipt(
  order: ReceiptOrder,
  store: ReceiptStore,
  profile: PrinterProfile,
  options: SendReceiptOptions = {},
  host: PrintHost = pagePrintHost(),
): Promise<void> {
  const bytes = encodeReceipt(order, store, {
    paperWidth: profile.paperWidth,
    openDrawer: options.openDrawer ?? profile.openDrawerOnCash,
    fallbackQrUrl: options.fallbackQrUrl ?? null,
    merchantCopy: options.merchantCopy === true,
    copy: options.copy === true,
  });
  await routePrintJob(profile, bytes, host);
}

/** Sends the test page to the profile's printer. */
export async function printerTestPage(
  profile: PrinterProfile,
  host: PrintHost = pagePrintHost(),
): Promise<void> {
  await routePrintJob(profile, buildTestPage(), host);
}

/**
 * Prints the test page and says how it went. The test works with silent printing off,
 * so that a printer can be tried before it is switched on.
 */
export async function runTestPrint(
  profile: PrinterProfile,
  host: PrintHost = pagePrintHost(),
): Promise<string> {
  if (!printerReady({ ...profile, enabled: true }, host)) {
    return 'Could not print: Select or enter a printer first.';
  }
  try {
    await printerTestPage(profile, host);
    return TEST_PAGE_SENT_MESSAGE;
  } catch (reason) {
    return `Could not print: ${failureMessage(reason)}`;
  }
}
