/**
 * The printers a browser tab may print to (WebUSB and Web Serial): which one becomes
 * active on entry, what choosing one stores in the profile, and how the list is summed up.
 */
import type { BrowserPrinter } from '../browserPrinters';
import type { PrinterProfile } from '../printerProfile';

/**
 * The profile fields that choosing a browser printer sets. A serial printer is stored
 * under the Bluetooth transport, since that is the route that takes a port name.
 */
export function browserPrinterSelection(printer: BrowserPrinter): Partial<PrinterProfile> {
  return printer.kind === 'usb'
    ? { enabled: true, transport: 'usb', printerName: printer.name }
    : { enabled: true, transport: 'bluetooth', comPort: printer.name };
}

/**
 * Listing the granted devices again yields new objects for the same devices, so a device
 * is recognised by its kind and name.
 */
export function sameBrowserPrinter(a: BrowserPrinter | null, b: BrowserPrinter | null): boolean {
  if (a === null || b === null) return false;
  return a.kind === b.kind && a.name === b.name;
}

/** The printer to activate after listing: the first one, unless one is active already. */
export function printerToActivate(
  listed: readonly BrowserPrinter[],
  active: BrowserPrinter | null,
): BrowserPrinter | null {
  return active === null ? (listed[0] ?? null) : null;
}

/** The subtitle of the Connected printers card; `listed` is false until the first listing ends. */
export function connectedSummary(count: number, listed: boolean): string {
  if (!listed) return 'Checking for printers...';
  if (count === 0) return 'No printers connected yet';
  return `${count} printer${count > 1 ? 's' : ''} available`;
}

export function browserPrinterKindLabel(printer: BrowserPrinter): string {
  return printer.kind === 'usb' ? 'USB printer' : 'Serial / Bluetooth';
}

/** The listed printers with a just-added one at the end, unless the listing has it already. */
export function withAddedPrinter(
  listed: readonly BrowserPrinter[],
  added: BrowserPrinter,
): BrowserPrinter[] {
  return listed.some((printer) => sameBrowserPrinter(printer, added))
    ? [...listed]
    : [...listed, added];
}
