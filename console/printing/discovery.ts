/**
 * The console's side of printer discovery: asks the shell for the printers this till can
 * reach (network, installed, serial ports), or lists the browser's granted devices when
 * the console runs in a browser tab, and checks the answer before using it.
 */
import { isRecord } from '../core/json';
import { listGrantedPrinters } from './browserPrinters';
import { pagePrintHost, type PrintHost } from './printHost';

export interface LanPrinterInfo {
  host: string;
  port: number;
}

export interface SystemPrinterInfo {
  name: string;
  port: string;
  driver: string;
}

export type SerialPortKind = 'usb' | 'bluetooth' | 'other';

export interface SerialPrinterInfo {
  port: string;
  kind: SerialPortKind;
}

/** A paired Bluetooth device on hosts that reach Bluetooth directly (none on the desktop). */
export interface BluetoothPrinterInfo {
  name: string;
  address: string;
}

export type PrinterInfo =
  LanPrinterInfo | SystemPrinterInfo | SerialPrinterInfo | BluetoothPrinterInfo;

export interface DiscoveryResult {
  lan: LanPrinterInfo[];
  system: SystemPrinterInfo[];
  serial: SerialPrinterInfo[];
  bt: BluetoothPrinterInfo[];
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function entries<T>(list: unknown, read: (entry: Record<string, unknown>) => T | null): T[] {
  if (!Array.isArray(list)) return [];
  const found: T[] = [];
  for (const entry of list) {
    const parsed = isRecord(entry) ? read(entry) : null;
    if (parsed === null) console.warn('[printing] Skipped a discovered printer', entry);
    else found.push(parsed);
  }
  return found;
}

/**
 * Checks the shell's discovery answer. A list that is missing counts as empty and an
 * entry without its address is skipped; an answer that is not an object at all is an
 * error, since it means the bridge itself is broken.
 */
export function parseDiscoveryResult(answer: unknown): DiscoveryResult {
  if (!isRecord(answer)) {
    // JSON.stringify gives undefined for undefined and functions.
    const shown = JSON.stringify(answer) as string | undefined;
    throw new Error(`discover_printers gave ${shown ?? 'nothing'}, not printer lists`);
  }
  return {
    lan: entries(answer.lan, ({ host, port }) =>
      typeof host === 'string' && host !== '' && typeof port === 'number' && Number.isInteger(port)
        ? { host, port }
        : null,
    ),
    system: entries(answer.system, ({ name, port, driver }) =>
      typeof name === 'string' && name !== ''
        ? { name, port: text(port), driver: text(driver) }
        : null,
    ),
    serial: entries(answer.serial, ({ port, kind }) =>
      typeof port === 'string' && port !== ''
        ? { port, kind: kind === 'usb' || kind === 'bluetooth' ? kind : 'other' }
        : null,
    ),
    bt: [],
  };
}

const emptyResult = (): DiscoveryResult => ({ lan: [], system: [], serial: [], bt: [] });

/**
 * The printers this till can reach. In the desktop shell the shell scans (the network
 * too when `scanLan`); in a browser with WebUSB or Web Serial the granted devices are
 * listed as installed printers; a plain browser finds nothing.
 */
export async function discoverPrinters(
  scanLan = true,
  host: PrintHost = pagePrintHost(),
): Promise<DiscoveryResult> {
  switch (host.kind) {
    case 'desktop-shell':
      return parseDiscoveryResult(await host.invoke('discover_printers', { scanLan }));
    case 'browser-printer-host': {
      const devices = await listGrantedPrinters(host.deviceApis());
      return {
        ...emptyResult(),
        system: devices.map((device) =>
          device.kind === 'usb'
            ? { name: device.name, port: 'WebUSB', driver: 'USB printer' }
            : { name: device.name, port: 'Web Serial', driver: 'Serial printer' },
        ),
      };
    }
    case 'plain-browser':
      return emptyResult();
  }
}
