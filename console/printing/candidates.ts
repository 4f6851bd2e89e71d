/**
 * Turns a discovery result into the ranked list a seller picks a receipt printer from,
 * and a picked candidate into profile fields.
 */
import type { DiscoveryResult, SystemPrinterInfo } from './discovery';
import type { PrinterProfile, PrinterTransport } from './printerProfile';

export interface PrinterCandidate {
  transport: PrinterTransport;
  /** What the profile stores: host, installed printer name or port name. */
  value: string;
  title: string;
  subtitle: string;
  /** 0 best, 3 unlikely (shown only on request). */
  weight: 0 | 1 | 2 | 3;
}

const EXCLUDED_WORDS = ['pdf', 'xps', 'onenote', 'fax', 'journal'];
const RECEIPT_WORDS = [
  'pos',
  'receipt',
  'thermal',
  '58',
  '80',
  'xprinter',
  'rongta',
  'epson tm',
  'star tsp',
  'citizen ct',
  'hop-',
  'goojprt',
  'zjiang',
  'gprinter',
  'bixolon',
];

/**
 * Guesses from an installed printer's name, driver and port whether it prints receipts.
 * Document printers are ruled out first, so "Microsoft Print to PDF 80" is not one.
 */
export function likelyReceiptPrinter(entry: SystemPrinterInfo): boolean {
  const words = `${entry.name} ${entry.driver}`.toLowerCase();
  if (EXCLUDED_WORDS.some((word) => words.includes(word))) return false;
  if (RECEIPT_WORDS.some((word) => words.includes(word))) return true;
  return /^usb\d/.test(entry.port.toLowerCase());
}

/** Every offered printer, best first; ties keep the order of discovery. */
export function buildPrinterCandidates(result: DiscoveryResult): PrinterCandidate[] {
  const candidates: PrinterCandidate[] = [
    ...result.lan.map((entry): PrinterCandidate => ({
      transport: 'lan',
      value: entry.host,
      title: entry.host,
      subtitle: `Network printer - port ${entry.port}`,
      weight: 0,
    })),
    ...result.system.map((entry): PrinterCandidate => ({
      transport: 'usb',
      value: entry.name,
      title: entry.name,
      subtitle: `${entry.port === '' ? '' : `${entry.port} - `}${entry.driver || 'installed printer'}`,
      weight: likelyReceiptPrinter(entry) ? 1 : 3,
    })),
    // USB serial adapters and built-in ports are not offered: a receipt printer on them
    // is reached as an installed printer instead.
    ...result.serial
      .filter((entry) => entry.kind === 'bluetooth')
      .map((entry): PrinterCandidate => ({
        transport: 'bluetooth',
        value: entry.port,
        title: entry.port,
        subtitle: 'Paired Bluetooth device',
        weight: 2,
      })),
    ...result.bt.map((entry): PrinterCandidate => {
      const likely = likelyReceiptPrinter({ name: entry.name, port: '', driver: '' });
      return {
        transport: 'bluetooth',
        value: entry.address,
        title: entry.name,
        subtitle: likely ? 'Paired Bluetooth printer' : 'Paired Bluetooth device',
        weight: likely ? 0 : 3,
      };
    }),
  ];
  // Array.prototype.sort is stable, so equal weights keep their discovery order.
  return candidates.sort((a, b) => a.weight - b.weight);
}

/** The profile fields that choosing the candidate sets. */
export function candidateSelection(candidate: PrinterCandidate): Partial<PrinterProfile> {
  switch (candidate.transport) {
    case 'lan':
      return { enabled: true, transport: 'lan', host: candidate.value, port: 9100 };
    case 'usb':
      return { enabled: true, transport: 'usb', printerName: candidate.value };
    case 'bluetooth':
      return { enabled: true, transport: 'bluetooth', comPort: candidate.value };
  }
}

/** True when the candidate is the printer the profile already uses. */
export function isCurrentPrinter(profile: PrinterProfile, candidate: PrinterCandidate): boolean {
  if (profile.transport !== candidate.transport) return false;
  switch (candidate.transport) {
    case 'lan':
      return profile.host === candidate.value;
    case 'usb':
      return profile.printerName === candidate.value;
    case 'bluetooth':
      return profile.comPort === candidate.value;
  }
}
