import { describe, expect, it, vi } from 'vitest';
import type { BrowserDeviceApis, SerialPortLike, UsbDeviceLike } from './browserPrinters';
import {
  buildPrinterCandidates,
  candidateSelection,
  isCurrentPrinter,
  likelyReceiptPrinter,
} from './candidates';
import { discoverPrinters, parseDiscoveryResult, type DiscoveryResult } from './discovery';
import type { PrintHost } from './printHost';
import { DEFAULT_PRINTER_CONFIG } from './printerProfile';

describe('likelyReceiptPrinter', () => {
  it.each([
    // Document printers are ruled out before any receipt word is looked at.
    ['Microsoft Print to PDF 80', 'PORTPROMPT:', 'Microsoft Print To PDF', false],
    ['Fax', 'SHRFAX:', 'Microsoft Shared Fax Driver', false],
    ['OneNote (Desktop)', 'nul:', 'Send to Microsoft OneNote 16 Driver', false],
    ['Journal Note Writer', 'USB001', 'Generic', false],
    ['XP-58', 'COM3:', 'XP-58', true],
    ['Counter', 'LPT1:', 'EPSON TM-T20II Receipt5', true],
    ['Front desk', 'IP_10.0.0.9', 'Generic POS Printer', true],
    ['Mpos thermal', 'nul:', 'Generic / Text Only', true],
    ['HOP-E58 (copy 1)', 'LPT2:', '', true],
    // Without a telling word, a USB port decides.
    ['Generic printer', 'USB003', 'Generic / Text Only', true],
    ['Generic printer', 'usb002', 'Generic / Text Only', true],
    ['Generic printer', 'USBPRINT', 'Generic / Text Only', false],
    ['Generic printer', 'IP_10.0.0.9', 'Generic / Text Only', false],
  ])('%s on %s with driver %j: %s', (name, port, driver, likely) => {
    expect(likelyReceiptPrinter({ name, port, driver })).toBe(likely);
  });
});

describe('buildPrinterCandidates', () => {
  const result: DiscoveryResult = {
    lan: [
      { host: '192.168.1.100', port: 9100 },
      { host: '192.168.1.20', port: 9100 },
    ],
    system: [
      { name: 'Office LaserJet', port: 'IP_192.168.1.5', driver: 'HP Universal' },
      { name: 'XP-80C', port: 'USB001', driver: '' },
      { name: 'Label', port: '', driver: '' },
    ],
    serial: [
      { port: 'COM3', kind: 'usb' },
      { port: 'COM5', kind: 'bluetooth' },
      { port: 'COM1', kind: 'other' },
    ],
    bt: [
      { name: 'MTP-II receipt', address: 'AA:BB:CC:00:11:22' },
      { name: 'Headphones', address: 'AA:BB:CC:00:11:33' },
    ],
  };

  it('ranks network printers, likely receipt printers, Bluetooth ports, then the rest', () => {
    expect(buildPrinterCandidates(result)).toEqual([
      {
        transport: 'lan',
        value: '192.168.1.100',
        title: '192.168.1.100',
        subtitle: 'Network printer - port 9100',
        weight: 0,
      },
      {
        transport: 'lan',
        value: '192.168.1.20',
        title: '192.168.1.20',
        subtitle: 'Network printer - port 9100',
        weight: 0,
      },
      {
        transport: 'bluetooth',
        value: 'AA:BB:CC:00:11:22',
        title: 'MTP-II receipt',
        subtitle: 'Paired Bluetooth printer',
        weight: 0,
      },
      {
        transport: 'usb',
        value: 'XP-80C',
        title: 'XP-80C',
        subtitle: 'USB001 - installed printer',
        weight: 1,
      },
      {
        transport: 'bluetooth',
        value: 'COM5',
        title: 'COM5',
        subtitle: 'Paired Bluetooth device',
        weight: 2,
      },
      {
        transport: 'usb',
        value: 'Office LaserJet',
        title: 'Office LaserJet',
        subtitle: 'IP_192.168.1.5 - HP Universal',
        weight: 3,
      },
      {
        transport: 'usb',
        value: 'Label',
        title: 'Label',
        subtitle: 'installed printer',
        weight: 3,
      },
      {
        transport: 'bluetooth',
        value: 'AA:BB:CC:00:11:33',
        title: 'Headphones',
        subtitle: 'Paired Bluetooth device',
        weight: 3,
      },
    ]);
  });

  it('never offers USB serial adapters or built-in ports', () => {
    const values = buildPrinterCandidates(result).map((candidate) => candidate.value);
    expect(values).not.toContain('COM3');
    expect(values).not.toContain('COM1');
  });

  it('turns a chosen candidate into profile fields; a network one always on port 9100', () => {
    const [network, , , installed, bluetooth] = buildPrinterCandidates(result);
    if (!network || !installed || !bluetooth) throw new Error('candidates missing');
    expect(candidateSelection(network)).toEqual({
      enabled: true,
      transport: 'lan',
      host: '192.168.1.100',
      port: 9100,
    });
    expect(candidateSelection(installed)).toEqual({
      enabled: true,
      transport: 'usb',
      printerName: 'XP-80C',
    });
    expect(candidateSelection(bluetooth)).toEqual({
      enabled: true,
      transport: 'bluetooth',
      comPort: 'COM5',
    });

    const typedPort = { ...DEFAULT_PRINTER_CONFIG, host: '192.168.1.100', port: 9200 };
    const chosen = { ...typedPort, ...candidateSelection(network) };
    expect(chosen.port).toBe(9100);
    expect(isCurrentPrinter(chosen, network)).toBe(true);
    expect(
      isCurrentPrinter({ ...chosen, transport: 'usb', printerName: '192.168.1.100' }, network),
    ).toBe(false);
  });
});

describe('discoverPrinters', () => {
  function shellHost(answer: unknown): { host: PrintHost; invoke: ReturnType<typeof vi.fn> } {
    const invoke = vi.fn(() => Promise.resolve(answer));
    return {
      invoke,
      host: {
        kind: 'desktop-shell',
        activeDevice: () => null,
        invoke,
        deviceApis: () => ({ usb: null, serial: null }),
      },
    };
  }

  it('asks the shell with the scan flag and adds an empty bt list', async () => {
    const answer = {
      lan: [{ host: '192.168.1.20', port: 9100 }],
      system: [{ name: 'XP-80C', port: 'USB001', driver: 'XP-80' }],
      serial: [{ port: 'COM5', kind: 'bluetooth' }],
    };
    const { host, invoke } = shellHost(answer);
    await expect(discoverPrinters(false, host)).resolves.toEqual({ ...answer, bt: [] });
    expect(invoke).toHaveBeenCalledWith('discover_printers', { scanLan: false });
    await discoverPrinters(undefined, host);
    expect(invoke).toHaveBeenLastCalledWith('discover_printers', { scanLan: true });
  });

  it('keeps the good entries of a damaged answer and repairs what it can', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(
      parseDiscoveryResult({
        lan: [{ host: '192.168.1.20', port: '9100' }, { host: '192.168.1.21', port: 9100 }, 'x'],
        system: [{ name: 'XP-80C', port: null }, { port: 'USB002' }],
        serial: [{ port: 'COM9', kind: 'pci' }],
      }),
    ).toEqual({
      lan: [{ host: '192.168.1.21', port: 9100 }],
      system: [{ name: 'XP-80C', port: '', driver: '' }],
      serial: [{ port: 'COM9', kind: 'other' }],
      bt: [],
    });
  });

  it('fails with the answer named when the shell gives no lists at all', async () => {
    const { host } = shellHost('busy');
    await expect(discoverPrinters(true, host)).rejects.toThrow(
      'discover_printers gave "busy", not printer lists',
    );
  });

  it('lists granted browser devices as installed printers, named as the browser knows them', async () => {
    const usb = (fields: Partial<UsbDeviceLike>) =>
      ({ vendorId: 0x4b8, productId: 0x202, ...fields }) as UsbDeviceLike;
    const port = (info: { usbVendorId?: number; usbProductId?: number }) =>
      ({ getInfo: () => info }) as SerialPortLike;
    const apis: BrowserDeviceApis = {
      usb: {
        getDevices: () =>
          Promise.resolve([
            usb({ productName: 'TM-T20' }),
            usb({ manufacturerName: 'EPSON' }),
            usb({}),
          ]),
        requestDevice: () => Promise.reject(new Error('unused')),
      },
      serial: {
        getPorts: () =>
          Promise.resolve([port({ usbVendorId: 0x1a86, usbProductId: 0x7523 }), port({})]),
        requestPort: () => Promise.reject(new Error('unused')),
      },
    };
    const host: PrintHost = {
      kind: 'browser-printer-host',
      activeDevice: () => null,
      invoke: () => Promise.reject(new Error('no shell in a browser')),
      deviceApis: () => apis,
    };
    const result = await discoverPrinters(true, host);
    expect(result).toEqual({
      lan: [],
      serial: [],
      bt: [],
      system: [
        { name: 'TM-T20', port: 'WebUSB', driver: 'USB printer' },
        { name: 'EPSON', port: 'WebUSB', driver: 'USB printer' },
        { name: 'USB 4b8', port: 'WebUSB', driver: 'USB printer' },
        { name: 'Serial 1a86:7523', port: 'Web Serial', driver: 'Serial printer' },
        { name: 'Serial port 2', port: 'Web Serial', driver: 'Serial printer' },
      ],
    });
  });
});
