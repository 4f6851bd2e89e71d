import { describe, expect, it, vi } from 'vitest';
import {
  requestSerialPrinter,
  requestUsbPrinter,
  USB_ACCESS_MESSAGE,
  writeSerialPrinter,
  writeUsbPrinter,
  type SerialPortLike,
  type UsbDeviceLike,
  type UsbInterfaceLike,
} from './browserPrinters';
import { detectHostKind, silentPrintHost } from './printHost';

// No USB printer can be plugged into a test run, so the device is a small recorder.
function usbDevice(interfaces: UsbInterfaceLike[], fields: Partial<UsbDeviceLike> = {}) {
  const log: string[] = [];
  const transfers: number[][] = [];
  const device: UsbDeviceLike = {
    vendorId: 0x0416,
    productId: 0x5011,
    configuration: { interfaces },
    open: () => (log.push('open'), Promise.resolve()),
    close: () => (log.push('close'), Promise.resolve()),
    selectConfiguration: (value) => (log.push(`configuration ${value}`), Promise.resolve()),
    claimInterface: (n) => (log.push(`claim ${n}`), Promise.resolve()),
    releaseInterface: (n) => (log.push(`release ${n}`), Promise.resolve()),
    transferOut: (endpoint, data) => {
      log.push(`out ${endpoint}`);
      transfers.push([...data]);
      return Promise.resolve({ status: 'ok' });
    },
    ...fields,
  };
  return { device, log, transfers };
}

const bulkOut = { endpointNumber: 2, direction: 'out' as const, type: 'bulk' as const };
const bulkIn = { endpointNumber: 1, direction: 'in' as const, type: 'bulk' as const };
const hid = {
  interfaceNumber: 0,
  alternate: null,
  alternates: [{ interfaceClass: 3, endpoints: [bulkOut] }],
};
const printer = {
  interfaceNumber: 1,
  alternate: null,
  alternates: [{ interfaceClass: 7, endpoints: [bulkIn, bulkOut] }],
};

describe('writeUsbPrinter', () => {
  it('claims the printer-class interface and sends 4 KiB transfers to its bulk OUT endpoint', async () => {
    const { device, log, transfers } = usbDevice([hid, printer]);
    const bytes = Uint8Array.from({ length: 4096 * 2 + 5 }, (_, i) => i % 251);
    await writeUsbPrinter(device, bytes);
    expect(log).toEqual(['open', 'claim 1', 'out 2', 'out 2', 'out 2', 'release 1', 'close']);
    expect(transfers.map((chunk) => chunk.length)).toEqual([4096, 4096, 5]);
    expect(transfers.flat()).toEqual([...bytes]);
  });

  it('selects configuration 1 on a device that has none selected', async () => {
    const { device, log } = usbDevice([printer]);
    const interfaces = { interfaces: [printer] };
    let selected: typeof interfaces | null = null;
    Object.defineProperty(device, 'configuration', { get: () => selected });
    device.selectConfiguration = (value) => {
      log.push(`configuration ${value}`);
      selected = interfaces;
      return Promise.resolve();
    };
    await writeUsbPrinter(device, Uint8Array.from([1]));
    expect(log.slice(0, 3)).toEqual(['open', 'configuration 1', 'claim 1']);
  });

  it.each([
    ['no interface', [], 'No interface found on USB device', ['open', 'close']],
    [
      'no bulk OUT endpoint',
      [
        {
          interfaceNumber: 0,
          alternate: null,
          alternates: [{ interfaceClass: 7, endpoints: [bulkIn] }],
        },
      ],
      'No bulk-OUT endpoint found on USB printer',
      ['open', 'claim 0', 'release 0', 'close'],
    ],
  ])(
    'fails with %s and leaves the device released and closed',
    async (_label, interfaces, message, log) => {
      const fake = usbDevice(interfaces);
      await expect(writeUsbPrinter(fake.device, Uint8Array.from([1]))).rejects.toThrow(message);
      expect(fake.log).toEqual(log);
    },
  );

  it('explains a device held by the system driver', async () => {
    const denied = Object.assign(new Error('Access denied.'), { name: 'SecurityError' });
    const { device } = usbDevice([printer], { open: () => Promise.reject(denied) });
    await expect(writeUsbPrinter(device, Uint8Array.from([1]))).rejects.toThrow(USB_ACCESS_MESSAGE);
  });
});

describe('writeSerialPrinter', () => {
  it('opens at 9600 baud, writes every byte once and closes', async () => {
    const written: number[][] = [];
    const open = vi.fn(() => Promise.resolve());
    const close = vi.fn(() => Promise.resolve());
    const port: SerialPortLike = {
      getInfo: () => ({}),
      open,
      close,
      writable: new WritableStream<Uint8Array>({
        write: (chunk) => {
          written.push([...chunk]);
        },
      }),
    };
    await writeSerialPrinter(port, Uint8Array.from([27, 64, 10]));
    expect(open).toHaveBeenCalledWith({ baudRate: 9600 });
    expect(written).toEqual([[27, 64, 10]]);
    expect(close).toHaveBeenCalledTimes(1);
  });
});

describe('choosing a browser printer', () => {
  const dismissed = () =>
    Promise.reject(Object.assign(new Error('No device selected.'), { name: 'NotFoundError' }));

  it('offers printer-class devices and the receipt printer makers, and names the choice', async () => {
    const requestDevice = vi.fn(() =>
      Promise.resolve(usbDevice([printer], { manufacturerName: 'Xprinter' }).device),
    );
    const chosen = await requestUsbPrinter({
      getDevices: () => Promise.resolve([]),
      requestDevice,
    });
    expect(chosen?.name).toBe('Xprinter');
    const filters = (requestDevice.mock.calls[0] as unknown as [{ filters: unknown[] }])[0].filters;
    expect(filters[0]).toEqual({ classCode: 7 });
    expect(filters).toContainEqual({ vendorId: 0x04b8 });
    expect(filters).toHaveLength(12);
  });

  it('changes nothing when the seller dismisses the chooser', async () => {
    await expect(
      requestUsbPrinter({ getDevices: () => Promise.resolve([]), requestDevice: dismissed }),
    ).resolves.toBeNull();
    await expect(
      requestSerialPrinter({ getPorts: () => Promise.resolve([]), requestPort: dismissed }),
    ).resolves.toBeNull();
  });

  it.each([
    [{ usbVendorId: 0x1a86, usbProductId: 0x7523 }, 'Serial device 1a86:7523'],
    [{}, 'Serial printer'],
  ])('names a chosen serial port with %j as %j', async (info, name) => {
    const port = { getInfo: () => info } as SerialPortLike;
    const chosen = await requestSerialPrinter({
      getPorts: () => Promise.resolve([]),
      requestPort: () => Promise.resolve(port),
    });
    expect(chosen?.name).toBe(name);
  });
});

describe('host kinds', () => {
  const serial = {
    getPorts: () => Promise.resolve([]),
    requestPort: () => Promise.reject(new Error('x')),
  };

  it.each([
    [true, { usb: null, serial }, 'desktop-shell', true],
    [false, { usb: null, serial }, 'browser-printer-host', true],
    [false, { usb: null, serial: null }, 'plain-browser', false],
  ] as const)('shell %s with devices %j is %s', (hasShell, apis, kind, silent) => {
    expect(detectHostKind(hasShell, apis)).toBe(kind);
    expect(silentPrintHost(kind)).toBe(silent);
  });

  it('finds the shell bridge on the window', () => {
    vi.stubGlobal('window', { kovrinShell: { invoke: () => Promise.resolve(null) } });
    expect(detectHostKind(undefined, { usb: null, serial: null })).toBe('desktop-shell');
  });
});
