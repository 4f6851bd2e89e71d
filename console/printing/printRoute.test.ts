import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { BrowserPrinter } from './browserPrinters';
import { useBrowserPrinterStore } from './browserPrinterStore';
import { containsRun, installFakeShell, sentBytes, shellRejection } from './fakeShellBridge';
import { createPrintHost, type HostKind } from './printHost';
import { DEFAULT_PRINTER_CONFIG, type PrinterProfile } from './printerProfile';
import { printerReady, printerTarget } from './printerStatus';
import {
  PrintError,
  routePrintJob,
  runTestPrint,
  sendReceipt,
  WEB_NO_DEVICE_MESSAGE,
} from './printRoute';

const profile = (fields: Partial<PrinterProfile>): PrinterProfile => ({
  ...DEFAULT_PRINTER_CONFIG,
  ...fields,
});

function browserPrinter(write: (bytes: Uint8Array) => Promise<void>): BrowserPrinter {
  return { name: 'XP-58', kind: 'usb', write: vi.fn(write) };
}

const desktop = createPrintHost('desktop-shell');

beforeEach(() => {
  useBrowserPrinterStore.getState().activate(null);
});

describe('printerReady', () => {
  it.each<[string, Partial<PrinterProfile>, HostKind, boolean]>([
    ['silent printing off', { enabled: false, host: '192.168.1.87' }, 'desktop-shell', false],
    ['network with an address', { enabled: true, host: '192.168.1.87' }, 'desktop-shell', true],
    ['network without an address', { enabled: true, host: '' }, 'desktop-shell', false],
    [
      'USB with a printer name',
      { enabled: true, transport: 'usb', printerName: 'XP-80C' },
      'desktop-shell',
      true,
    ],
    [
      'USB without a name',
      { enabled: true, transport: 'usb', host: '10.0.0.2' },
      'desktop-shell',
      false,
    ],
    [
      'Bluetooth with a port',
      { enabled: true, transport: 'bluetooth', comPort: 'COM5' },
      'desktop-shell',
      true,
    ],
    [
      'Bluetooth without a port',
      { enabled: true, transport: 'bluetooth', btName: 'MTP-II' },
      'desktop-shell',
      false,
    ],
    [
      'a browser host without a chosen device',
      { enabled: true, host: '192.168.1.87' },
      'browser-printer-host',
      false,
    ],
  ])('%s: %s', (_label, fields, kind, ready) => {
    expect(printerReady(profile(fields), createPrintHost(kind))).toBe(ready);
  });

  it('on a browser host is ready exactly when a device is chosen, whatever the fields say', () => {
    useBrowserPrinterStore.getState().activate(browserPrinter(() => Promise.resolve()));
    const host = createPrintHost('browser-printer-host');
    expect(printerReady(profile({ enabled: true, transport: 'bluetooth' }), host)).toBe(true);
    expect(printerReady(profile({ enabled: false }), host)).toBe(false);
  });

  it('does not take an unknown transport for ready', () => {
    const odd = profile({ enabled: true, host: '10.0.0.2' });
    (odd as { transport: string }).transport = 'wifi';
    expect(printerReady(odd, desktop)).toBe(false);
    expect(printerTarget(odd)).toBe('printer');
  });
});

describe('printerTarget', () => {
  it.each<[Partial<PrinterProfile>, string]>([
    [{ host: '192.168.1.87' }, '192.168.1.87'],
    [{}, 'network printer'],
    [{ transport: 'usb', printerName: 'XP-80C' }, 'XP-80C'],
    [{ transport: 'usb' }, 'USB printer'],
    [{ transport: 'bluetooth', btName: 'MTP-II', btAddress: 'AA:BB', comPort: 'COM5' }, 'MTP-II'],
    [{ transport: 'bluetooth', btAddress: 'AA:BB', comPort: 'COM5' }, 'AA:BB'],
    [{ transport: 'bluetooth', comPort: 'COM5' }, 'COM5'],
    [{ transport: 'bluetooth' }, 'Bluetooth printer'],
  ])('%j is called %j', (fields, name) => {
    expect(printerTarget(profile(fields))).toBe(name);
  });
});

describe('routePrintJob', () => {
  const bytes = Uint8Array.from([27, 64, 200, 10, 29, 86, 66, 3]);

  it.each<[string, Partial<PrinterProfile>, string, Record<string, unknown>]>([
    [
      'network',
      { transport: 'lan', host: '192.168.1.87', port: 9100, printerName: 'XP-80C' },
      'print_escpos',
      { host: '192.168.1.87', port: 9100, bytes: [...bytes] },
    ],
    [
      'USB',
      { transport: 'usb', printerName: 'XP-80C', host: '192.168.1.87' },
      'print_escpos_spooler',
      { printerName: 'XP-80C', bytes: [...bytes] },
    ],
    [
      'Bluetooth',
      { transport: 'bluetooth', comPort: 'COM5', host: '192.168.1.87' },
      'print_escpos_serial',
      { portName: 'COM5', baud: null, bytes: [...bytes] },
    ],
  ])('sends a %s job with exactly one command', async (_label, fields, command, args) => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    await routePrintJob(profile(fields), bytes, desktop);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith(command, args);
    // The bridge takes a JSON list of numbers, not a typed array.
    expect(Array.isArray(invoke.mock.calls[0]?.[1].bytes)).toBe(true);
  });

  it('sends an unknown transport to the network command, as it always has', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const odd = profile({ host: '10.0.0.2', port: 9101 });
    (odd as { transport: string }).transport = 'wifi';
    await routePrintJob(odd, Uint8Array.from([1]), desktop);
    expect(invoke.mock.calls).toEqual([
      ['print_escpos', { host: '10.0.0.2', port: 9101, bytes: [1] }],
    ]);
  });

  it('writes to the chosen browser device and calls no shell command', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const write = vi.fn(() => Promise.resolve());
    useBrowserPrinterStore.getState().activate({ name: 'XP-58', kind: 'usb', write });
    await routePrintJob(
      profile({ host: '192.168.1.87' }),
      bytes,
      createPrintHost('browser-printer-host'),
    );
    expect(write).toHaveBeenCalledWith(bytes);
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe('sendReceipt', () => {
  const order = { order_number: '1042', items: [{ title: 'Tea', price: 50 }], total: 50 };
  const store = { store_name: 'Duka' };
  const lanProfile = profile({ enabled: true, host: '192.168.1.87', paperWidth: 58 });
  const KICK_AND_CUT = [27, 112, 0, 25, 255, 29, 86, 66, 3];

  it('encodes for the profile: its paper width and, by default, its drawer setting', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    await sendReceipt(order, store, lanProfile, {}, desktop);
    const sent = sentBytes(invoke);
    expect(sent.slice(-9)).toEqual(KICK_AND_CUT);
    // 58 mm paper: a 32-hyphen rule.
    expect(containsRun(sent, `${'-'.repeat(32)}\n`)).toBe(true);
    expect(containsRun(sent, '-'.repeat(33))).toBe(false);
  });

  it('lets the caller hold the drawer shut for a card sale', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    await sendReceipt(order, store, lanProfile, { openDrawer: false }, desktop);
    expect(sentBytes(invoke).slice(-9)).not.toEqual(KICK_AND_CUT);
    expect(sentBytes(invoke).slice(-4)).toEqual([29, 86, 66, 3]);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    [
      'the shell’s display string',
      () => shellRejection('could not reach printer at 192.168.1.87:9100 - connection timed out'),
      'could not reach printer at 192.168.1.87:9100 - connection timed out',
    ],
    [
      'a bridge argument error',
      () => Promise.reject(new Error('print_escpos: port 70000 is out of range')),
      'print_escpos: port 70000 is out of range',
    ],
    [
      'a bridge that throws',
      () => {
        throw new Error('bridge gone');
      },
      'bridge gone',
    ],
  ])('fails with %s unchanged', async (_label, invoke, message) => {
    installFakeShell(invoke);
    const sending = sendReceipt(order, store, lanProfile, {}, desktop);
    await expect(sending).rejects.toBeInstanceOf(PrintError);
    await expect(sending).rejects.toThrow(message);
  });

  it('fails on a browser host with no chosen device, and with the device’s own error', async () => {
    const host = createPrintHost('browser-printer-host');
    await expect(sendReceipt(order, store, lanProfile, {}, host)).rejects.toThrow(
      WEB_NO_DEVICE_MESSAGE,
    );
    useBrowserPrinterStore
      .getState()
      .activate(
        browserPrinter(() =>
          Promise.reject(new Error('No bulk-OUT endpoint found on USB printer')),
        ),
      );
    await expect(sendReceipt(order, store, lanProfile, {}, host)).rejects.toThrow(
      'No bulk-OUT endpoint found on USB printer',
    );
  });

  it('fails in a plain browser instead of pretending to print', async () => {
    vi.stubGlobal('window', {});
    await expect(
      sendReceipt(order, store, lanProfile, {}, createPrintHost('plain-browser')),
    ).rejects.toThrow('The desktop shell is not available to run print_escpos.');
  });
});

describe('runTestPrint', () => {
  it('prints the test page while silent printing is still off', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const message = await runTestPrint(
      profile({ enabled: false, transport: 'usb', printerName: 'XP-80C' }),
      desktop,
    );
    expect(message).toBe('Test page sent. Check the printer.');
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls[0]?.[0]).toBe('print_escpos_spooler');
    expect(invoke.mock.calls[0]?.[1].bytes).toEqual(expect.arrayContaining([29, 86, 66, 3]));
  });

  it('asks for a printer first when the transport has no address, sending nothing', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    expect(await runTestPrint(profile({ transport: 'bluetooth' }), desktop)).toBe(
      'Could not print: Select or enter a printer first.',
    );
    expect(invoke).not.toHaveBeenCalled();
  });

  it('shows the printer’s failure after "Could not print: "', async () => {
    installFakeShell(() =>
      shellRejection(
        'could not open COM7 - The system cannot find the file specified. (os error 2)',
      ),
    );
    expect(await runTestPrint(profile({ transport: 'bluetooth', comPort: 'COM7' }), desktop)).toBe(
      'Could not print: could not open COM7 - The system cannot find the file specified. (os error 2)',
    );
  });
});
