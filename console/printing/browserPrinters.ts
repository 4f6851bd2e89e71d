/**
 * Receipt printers reached from a browser tab through WebUSB or Web Serial, for the
 * console when it runs outside the desktop shell. The device interfaces are described
 * here only as far as the console uses them; browsers without them simply have none.
 */

export interface UsbEndpointLike {
  endpointNumber: number;
  direction: 'in' | 'out';
  type: 'bulk' | 'interrupt' | 'isochronous';
}

export interface UsbAlternateLike {
  interfaceClass: number;
  endpoints: readonly UsbEndpointLike[];
}

export interface UsbInterfaceLike {
  interfaceNumber: number;
  alternate: UsbAlternateLike | null;
  alternates: readonly UsbAlternateLike[];
}

export interface UsbDeviceLike {
  vendorId: number;
  productId: number;
  productName?: string | undefined;
  manufacturerName?: string | undefined;
  configuration: { interfaces: readonly UsbInterfaceLike[] } | null;
  open(): Promise<void>;
  close(): Promise<void>;
  selectConfiguration(value: number): Promise<void>;
  claimInterface(interfaceNumber: number): Promise<void>;
  releaseInterface(interfaceNumber: number): Promise<void>;
  transferOut(endpointNumber: number, data: Uint8Array): Promise<unknown>;
}

export interface UsbLike {
  getDevices(): Promise<UsbDeviceLike[]>;
  requestDevice(options: {
    filters: ({ classCode: number } | { vendorId: number })[];
  }): Promise<UsbDeviceLike>;
}

export interface SerialPortLike {
  getInfo(): { usbVendorId?: number | undefined; usbProductId?: number | undefined };
  open(options: { baudRate: number }): Promise<void>;
  close(): Promise<void>;
  readonly writable: WritableStream<Uint8Array> | null;
}

export interface SerialLike {
  getPorts(): Promise<SerialPortLike[]>;
  requestPort(): Promise<SerialPortLike>;
}

/** A printer the browser has granted to the page, ready to take raw bytes. */
export interface BrowserPrinter {
  readonly name: string;
  readonly kind: 'usb' | 'serial';
  write(bytes: Uint8Array): Promise<void>;
}

export interface BrowserDeviceApis {
  usb: UsbLike | null;
  serial: SerialLike | null;
}

const USB_PRINTER_CLASS = 7;
const USB_CHUNK_BYTES = 4096;
const SERIAL_BAUD = 9600;

/** Makers of common receipt printers and of the USB bridges they are built on. */
export const RECEIPT_PRINTER_VENDOR_IDS: readonly number[] = [
  0x0fe6, 0x0416, 0x0483, 0x04b8, 0x0519, 0x1fc9, 0x0dd4, 0x20d1, 0x0456, 0x1a86, 0x067b,
];

export const USB_ACCESS_MESSAGE =
  'Windows is holding this printer for its own driver, so the browser can\'t talk to it directly. Use the "Print via browser dialog" option below, or connect via Serial / Bluetooth instead.';

/** The page's WebUSB and Web Serial interfaces, each null where the browser lacks it. */
export function browserDeviceApis(): BrowserDeviceApis {
  const nav = (globalThis as { navigator?: { usb?: unknown; serial?: unknown } }).navigator;
  return {
    usb: (nav?.usb ?? null) as UsbLike | null,
    serial: (nav?.serial ?? null) as SerialLike | null,
  };
}

const hex = (value: number) => value.toString(16);

function usbName(device: UsbDeviceLike, fallbackPrefix: string): string {
  if (device.productName) return device.productName;
  if (device.manufacturerName) return device.manufacturerName;
  return `${fallbackPrefix} ${hex(device.vendorId)}`;
}

function serialIds(port: SerialPortLike): string | null {
  const { usbVendorId, usbProductId } = port.getInfo();
  if (usbVendorId === undefined || usbProductId === undefined) return null;
  return `${hex(usbVendorId)}:${hex(usbProductId)}`;
}

function isAccessError(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  return error.name === 'SecurityError' || /access denied/i.test(error.message);
}

/** The interface to claim: one with a printer-class alternate, else the first. */
function printerInterface(
  interfaces: readonly UsbInterfaceLike[],
): { iface: UsbInterfaceLike; alternate: UsbAlternateLike | null } | null {
  for (const iface of interfaces) {
    const alternate = iface.alternates.find((alt) => alt.interfaceClass === USB_PRINTER_CLASS);
    if (alternate !== undefined) return { iface, alternate };
  }
  const first = interfaces[0];
  if (first === undefined) return null;
  return { iface: first, alternate: first.alternate ?? first.alternates[0] ?? null };
}

/** Sends the bytes to a USB printer's bulk OUT endpoint in 4 KiB transfers. */
export async function writeUsbPrinter(device: UsbDeviceLike, bytes: Uint8Array): Promise<void> {
  try {
    await device.open();
  } catch (error) {
    if (isAccessError(error)) throw new Error(USB_ACCESS_MESSAGE, { cause: error });
    throw error;
  }
  let claimed: number | null = null;
  try {
    if (device.configuration === null) await device.selectConfiguration(1);
    const found = printerInterface(device.configuration?.interfaces ?? []);
    if (found === null) throw new Error('No interface found on USB device');
    await device.claimInterface(found.iface.interfaceNumber);
    claimed = found.iface.interfaceNumber;
    const endpoint = found.alternate?.endpoints.find(
      (candidate) => candidate.direction === 'out' && candidate.type === 'bulk',
    );
    if (endpoint === undefined) throw new Error('No bulk-OUT endpoint found on USB printer');
    for (let offset = 0; offset < bytes.length; offset += USB_CHUNK_BYTES) {
      await device.transferOut(
        endpoint.endpointNumber,
        bytes.subarray(offset, offset + USB_CHUNK_BYTES),
      );
    }
  } finally {
    // Left claimed or open, the device would refuse the next receipt.
    if (claimed !== null) await device.releaseInterface(claimed).catch(() => undefined);
    await device.close().catch(() => undefined);
  }
}

/** Writes the bytes to a serial printer at 9600 baud. */
export async function writeSerialPrinter(port: SerialPortLike, bytes: Uint8Array): Promise<void> {
  await port.open({ baudRate: SERIAL_BAUD });
  try {
    const writable = port.writable;
    if (writable === null) throw new Error('The serial port cannot be written to');
    const writer = writable.getWriter();
    try {
      await writer.write(bytes);
    } finally {
      writer.releaseLock();
    }
  } finally {
    await port.close().catch(() => undefined);
  }
}

function usbPrinter(device: UsbDeviceLike, name: string): BrowserPrinter {
  return { name, kind: 'usb', write: (bytes) => writeUsbPrinter(device, bytes) };
}

function serialPrinter(port: SerialPortLike, name: string): BrowserPrinter {
  return { name, kind: 'serial', write: (bytes) => writeSerialPrinter(port, bytes) };
}

/** The USB devices and serial ports the browser has already granted to this page. */
export async function listGrantedPrinters(apis: BrowserDeviceApis): Promise<BrowserPrinter[]> {
  const usbDevices = apis.usb === null ? [] : await apis.usb.getDevices();
  const serialPorts = apis.serial === null ? [] : await apis.serial.getPorts();
  return [
    ...usbDevices.map((device) => usbPrinter(device, usbName(device, 'USB'))),
    ...serialPorts.map((port, index) => {
      const ids = serialIds(port);
      return serialPrinter(port, ids === null ? `Serial port ${index + 1}` : `Serial ${ids}`);
    }),
  ];
}

/** Asks the browser for a USB printer; null when the seller dismisses the chooser. */
export async function requestUsbPrinter(usb: UsbLike): Promise<BrowserPrinter | null> {
  const filters = [
    { classCode: USB_PRINTER_CLASS },
    ...RECEIPT_PRINTER_VENDOR_IDS.map((vendorId) => ({ vendorId })),
  ];
  try {
    const device = await usb.requestDevice({ filters });
    return usbPrinter(device, usbName(device, 'USB device'));
  } catch (error) {
    if (error instanceof Error && error.name === 'NotFoundError') return null;
    throw error;
  }
}

/** Asks the browser for a serial port; null when the seller dismisses the chooser. */
export async function requestSerialPrinter(serial: SerialLike): Promise<BrowserPrinter | null> {
  try {
    const port = await serial.requestPort();
    const ids = serialIds(port);
    return serialPrinter(port, ids === null ? 'Serial printer' : `Serial device ${ids}`);
  } catch (error) {
    if (error instanceof Error && error.name === 'NotFoundError') return null;
    throw error;
  }
}
