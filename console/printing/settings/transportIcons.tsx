import { Bluetooth, Network, Usb } from 'lucide-react';
import type { ReactNode } from 'react';
import type { PrinterTransport } from '../printerProfile';

/** One icon per transport, so a found printer and the connection choice look alike. */
export function TransportIcon({ transport }: { transport: PrinterTransport }): ReactNode {
  switch (transport) {
    case 'lan':
      return <Network aria-hidden="true" />;
    case 'usb':
      return <Usb aria-hidden="true" />;
    case 'bluetooth':
      return <Bluetooth aria-hidden="true" />;
  }
}
