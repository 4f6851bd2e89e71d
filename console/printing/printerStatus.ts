/**
 * Whether the profile names a printer that silent printing can reach, and how messages
 * name that printer.
 */
import { pagePrintHost, type PrintHost } from './printHost';
import type { PrinterProfile } from './printerProfile';

/**
 * True when silent printing is on and the chosen route has its address: a browser
 * printer host needs a chosen device; otherwise the transport's own field must be set.
 */
export function printerReady(profile: PrinterProfile, host: PrintHost = pagePrintHost()): boolean {
  if (!profile.enabled) return false;
  if (host.kind === 'browser-printer-host') return host.activeDevice() !== null;
  switch (profile.transport) {
    case 'lan':
      return profile.host !== '';
    case 'usb':
      return profile.printerName !== '';
    case 'bluetooth':
      return profile.comPort !== '';
    default:
      // A transport written by a newer build or by hand.
      return false;
  }
}

/** The printer's name as messages show it ("Could not reach printer (...)"). */
export function printerTarget(profile: PrinterProfile): string {
  switch (profile.transport) {
    case 'lan':
      return profile.host || 'network printer';
    case 'usb':
      return profile.printerName || 'USB printer';
    case 'bluetooth':
      return profile.btName || profile.btAddress || profile.comPort || 'Bluetooth printer';
    default:
      return 'printer';
  }
}
