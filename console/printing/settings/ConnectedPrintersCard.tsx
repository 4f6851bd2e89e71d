import { Bluetooth, ExternalLink, Plus, Usb } from 'lucide-react';
import { useEffect, useEffectEvent, useState } from 'react';
import { Badge, Button, Card } from '../../ui';
import { activeBrowserPrinter, useBrowserPrinterStore } from '../browserPrinterStore';
import {
  listGrantedPrinters,
  requestSerialPrinter,
  requestUsbPrinter,
  type BrowserPrinter,
} from '../browserPrinters';
import type { PrintHost } from '../printHost';
import { failureMessage } from '../printRoute';
import { ANDROID_APP_URL, DESKTOP_APP_URL } from './appDownloads';
import {
  browserPrinterKindLabel,
  connectedSummary,
  printerToActivate,
  sameBrowserPrinter,
  withAddedPrinter,
} from './connectedPrinters';
import { PrinterChoiceList } from './PrinterChoiceList';
import './ConnectedPrintersCard.css';

export interface ConnectedPrintersCardProps {
  host: PrintHost;
  /** Makes the printer the active one and stores it in the profile. */
  onChoose: (printer: BrowserPrinter) => void;
}

interface DeviceList {
  printers: BrowserPrinter[];
  /** The first listing has ended (whatever it found). */
  listed: boolean;
  busy: boolean;
  error: string | null;
}

const printerKey = (printer: BrowserPrinter, index: number) =>
  `${index}:${printer.kind}:${printer.name}`;

/**
 * "Connected printers": the printers this browser has granted to the page, in place of
 * the scan, which a browser cannot do. Entering it activates the first one when none is.
 */
export function ConnectedPrintersCard({ host, onChoose }: ConnectedPrintersCardProps) {
  const active = useBrowserPrinterStore((state) => state.active);
  const [devices, setDevices] = useState<DeviceList>({
    printers: [],
    listed: false,
    busy: true,
    error: null,
  });
  const apis = host.deviceApis();
  const activateFirst = useEffectEvent((printers: BrowserPrinter[]) => {
    const first = printerToActivate(printers, activeBrowserPrinter());
    if (first !== null) onChoose(first);
  });

  useEffect(() => {
    let current = true;
    listGrantedPrinters(host.deviceApis()).then(
      (printers) => {
        if (!current) return;
        setDevices({ printers, listed: true, busy: false, error: null });
        activateFirst(printers);
      },
      (reason: unknown) => {
        if (!current) return;
        setDevices({ printers: [], listed: true, busy: false, error: failureMessage(reason) });
      },
    );
    return () => {
      current = false;
    };
  }, [host]);

  const add = async (request: () => Promise<BrowserPrinter | null>) => {
    setDevices((list) => ({ ...list, busy: true, error: null }));
    try {
      const added = await request();
      if (added === null) {
        // The seller closed the browser's chooser: nothing changes.
        setDevices((list) => ({ ...list, busy: false }));
        return;
      }
      onChoose(added);
      const printers = withAddedPrinter(await listGrantedPrinters(host.deviceApis()), added);
      setDevices({ printers, listed: true, busy: false, error: null });
    } catch (reason) {
      setDevices((list) => ({ ...list, busy: false, error: failureMessage(reason) }));
    }
  };

  const choices = devices.printers.map((printer, index) => ({
    key: printerKey(printer, index),
    icon: printer.kind === 'usb' ? <Usb /> : <Bluetooth />,
    title: printer.name,
    line: browserPrinterKindLabel(printer),
    current: sameBrowserPrinter(active, printer),
    currentMark: <Badge tone="success">Active</Badge>,
  }));

  const choose = (key: string) => {
    const printer = devices.printers.find((entry, index) => printerKey(entry, index) === key);
    if (printer !== undefined) onChoose(printer);
  };

  const { usb, serial } = apis;
  return (
    <Card
      title="Connected printers"
      subtitle={
        <span role="status">{connectedSummary(devices.printers.length, devices.listed)}</span>
      }
    >
      <div className="connected-printers" aria-busy={devices.busy || undefined}>
        {choices.length > 0 ? (
          <PrinterChoiceList choices={choices} onChoose={choose} />
        ) : (
          <p className="connected-printers__empty">
            {devices.busy && !devices.listed
              ? 'Looking for printers...'
              : "Connect a receipt printer via USB or serial to get started. Make sure it's powered on and plugged in."}
          </p>
        )}
        {devices.error !== null && (
          <p className="connected-printers__error" role="alert">
            {devices.error}
          </p>
        )}
        <div className="connected-printers__actions">
          <Button
            icon={<Plus />}
            disabled={usb === null}
            aria-disabled={devices.busy || undefined}
            onClick={() => {
              if (usb !== null && !devices.busy) void add(() => requestUsbPrinter(usb));
            }}
          >
            Add USB printer
          </Button>
          <Button
            icon={<Plus />}
            disabled={serial === null}
            aria-disabled={devices.busy || undefined}
            onClick={() => {
              if (serial !== null && !devices.busy) void add(() => requestSerialPrinter(serial));
            }}
          >
            Add serial printer
          </Button>
        </div>
        <div className="connected-printers__notes">
          <div className="connected-printers__note">
            <p className="connected-printers__note-title">
              Install your printer&apos;s driver first.
            </p>
            <p>
              Chrome can only print to printers that Windows already knows about. Download the
              driver from your printer manufacturer (Xprinter, Epson, Rongta, Star, Bixolon, etc.)
              and install it, then reload this page. Receipts will print through the browser dialog
              to that installed printer.
            </p>
          </div>
          <div className="connected-printers__note">
            <p className="connected-printers__note-title">
              Cash drawer kick does not work on the web.
            </p>
            <p>
              The browser print dialog cannot send the raw drawer-open command (ESC p) to the
              printer. To use the automatic cash-drawer kick, install the Kovrin desktop app, or use
              the Android app on a phone or tablet connected to the printer.
            </p>
          </div>
        </div>
        <div className="connected-printers__links">
          <a href={DESKTOP_APP_URL} target="_blank" rel="noreferrer">
            Get the desktop app
            <ExternalLink aria-hidden="true" />
          </a>
          <a href={ANDROID_APP_URL} target="_blank" rel="noreferrer">
            Get the Android app
            <ExternalLink aria-hidden="true" />
          </a>
        </div>
      </div>
    </Card>
  );
}
