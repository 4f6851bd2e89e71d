import { Info } from 'lucide-react';
import { useRef, useState } from 'react';
import { PageHeader, Spinner } from '../../ui';
import { useBrowserPrinterStore } from '../browserPrinterStore';
import type { BrowserPrinter } from '../browserPrinters';
import { candidateSelection, type PrinterCandidate } from '../candidates';
import type { PrintHost } from '../printHost';
import { runTestPrint } from '../printRoute';
import type { PrinterProfile } from '../printerProfile';
import { ConnectedPrintersCard } from './ConnectedPrintersCard';
import { browserPrinterSelection } from './connectedPrinters';
import { FindPrinterCard } from './FindPrinterCard';
import { ManualSetupCard } from './ManualSetupCard';
import { SilentPrintingCard } from './SilentPrintingCard';
import { TestPageCard } from './TestPageCard';
import './PrinterSettingsView.css';

export const PLAIN_BROWSER_NOTE =
  'Silent printing requires Chrome or Edge on the web, or the Kovrin desktop till / Android app. On unsupported browsers receipts print via the browser dialog instead.';

export interface PrinterSettingsViewProps {
  host: PrintHost;
  /** The till's printer profile; null until it has been read from storage. */
  profile: PrinterProfile | null;
  /** Stores the changed fields at once. */
  update: (partial: Partial<PrinterProfile>) => void;
}

/**
 * The printer settings page for a given profile and host: find or enter the printer,
 * switch silent printing on, try it with a test page.
 */
export function PrinterSettingsView({ host, profile, update }: PrinterSettingsViewProps) {
  const [testResult, setTestResult] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const sendingNow = useRef(false);

  const chooseCandidate = (candidate: PrinterCandidate) => {
    setTestResult(null);
    update(candidateSelection(candidate));
  };

  const chooseBrowserPrinter = (printer: BrowserPrinter) => {
    setTestResult(null);
    useBrowserPrinterStore.getState().activate(printer);
    update(browserPrinterSelection(printer));
  };

  const sendTestPage = async (current: PrinterProfile) => {
    if (sendingNow.current) return;
    sendingNow.current = true;
    setSending(true);
    setTestResult(null);
    try {
      setTestResult(await runTestPrint(current, host));
    } finally {
      sendingNow.current = false;
      setSending(false);
    }
  };

  const header = (
    <PageHeader
      title="Receipt printer"
      subtitle="Print 58 or 80 mm thermal receipts silently - over the shop network, USB, or Bluetooth. Works with any ESC/POS printer (Xprinter, Rongta, HOP, Epson TM series)."
    />
  );

  if (profile === null) {
    return (
      <div className="printer-settings">
        {header}
        <div className="printer-settings__loading">
          <Spinner label="Loading printer settings" />
        </div>
      </div>
    );
  }

  const plainBrowser = host.kind === 'plain-browser';
  return (
    <div className="printer-settings">
      {header}
      {plainBrowser && (
        <p className="printer-settings__note">
          <Info aria-hidden="true" />
          <span>{PLAIN_BROWSER_NOTE}</span>
        </p>
      )}
      <div className="printer-settings__cards">
        {host.kind === 'browser-printer-host' ? (
          <ConnectedPrintersCard host={host} onChoose={chooseBrowserPrinter} />
        ) : (
          <FindPrinterCard host={host} profile={profile} onChoose={chooseCandidate} />
        )}
        <SilentPrintingCard hostKind={host.kind} profile={profile} update={update} />
        <ManualSetupCard profile={profile} update={update} />
        <TestPageCard
          sending={sending}
          result={testResult}
          disabled={plainBrowser}
          onSend={() => void sendTestPage(profile)}
        />
      </div>
    </div>
  );
}
