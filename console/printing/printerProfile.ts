/**
 * The till's receipt printer profile: its fields, defaults and the checked reading of
 * the JSON text kept on this device under "pos_printer_config".
 */
import { isRecord, parseJson } from '../core/json';
import type { PaperWidth } from './receiptTypes';

export type PrinterTransport = 'lan' | 'usb' | 'bluetooth';

export const PRINTER_TRANSPORTS: readonly PrinterTransport[] = ['lan', 'usb', 'bluetooth'];

export interface PrinterProfile {
  /** Silent printing is on. */
  enabled: boolean;
  transport: PrinterTransport;
  /** Network printer address (an IP literal). */
  host: string;
  port: number;
  /** Installed printer name, printed through the system spooler. */
  printerName: string;
  /** Serial port that a paired Bluetooth printer appears as. */
  comPort: string;
  /** Direct Bluetooth address and name; used only by hosts with their own Bluetooth. */
  btAddress: string;
  btName: string;
  paperWidth: PaperWidth;
  openDrawerOnCash: boolean;
  autoPrintOnSale: boolean;
  printMerchantCopy: boolean;
}

export const PRINTER_CONFIG_KEY = 'pos_printer_config';

export const DEFAULT_PRINTER_CONFIG: Readonly<PrinterProfile> = Object.freeze({
  enabled: false,
  transport: 'lan',
  host: '',
  port: 9100,
  printerName: '',
  comPort: '',
  btAddress: '',
  btName: '',
  paperWidth: 80,
  openDrawerOnCash: true,
  autoPrintOnSale: false,
  printMerchantCopy: false,
});

type FieldCheck = (value: unknown) => boolean;

const isBoolean: FieldCheck = (value) => typeof value === 'boolean';
const isText: FieldCheck = (value) => typeof value === 'string';

// A port above 65535 is accepted on purpose: it is what the seller typed, and printing
// then fails with the shell's own message naming it.
const FIELD_CHECKS: { readonly [K in keyof PrinterProfile]: FieldCheck } = {
  enabled: isBoolean,
  transport: (value) => PRINTER_TRANSPORTS.includes(value as PrinterTransport),
  host: isText,
  port: (value) => typeof value === 'number' && Number.isInteger(value) && value > 0,
  printerName: isText,
  comPort: isText,
  btAddress: isText,
  btName: isText,
  paperWidth: (value) => value === 58 || value === 80,
  openDrawerOnCash: isBoolean,
  autoPrintOnSale: isBoolean,
  printMerchantCopy: isBoolean,
};

function isProfileField(key: string): key is keyof PrinterProfile {
  return Object.hasOwn(FIELD_CHECKS, key);
}

export interface ParsedPrinterProfile {
  profile: PrinterProfile;
  /** One line per stored value that could not be used, naming the field and the value. */
  problems: string[];
}

/**
 * The stored profile overlaid on the defaults. Text that is absent, not JSON or not an
 * object gives the defaults; a stored field of the wrong kind keeps its default, and
 * fields this build does not know are carried along so that writing back keeps them.
 */
export function parsePrinterProfile(text: string | null): ParsedPrinterProfile {
  if (text === null) return { profile: { ...DEFAULT_PRINTER_CONFIG }, problems: [] };
  const stored = parseJson(text);
  if (!isRecord(stored)) {
    return {
      profile: { ...DEFAULT_PRINTER_CONFIG },
      problems: [`the stored printer profile is not a JSON object: ${text.slice(0, 80)}`],
    };
  }
  const profile: Record<string, unknown> = { ...DEFAULT_PRINTER_CONFIG };
  const problems: string[] = [];
  for (const [key, value] of Object.entries(stored)) {
    if (!isProfileField(key)) {
      profile[key] = value;
    } else if (FIELD_CHECKS[key](value)) {
      profile[key] = value;
    } else {
      problems.push(`printer setting ${key} has an unusable value ${JSON.stringify(value)}`);
    }
  }
  return { profile: profile as unknown as PrinterProfile, problems };
}
