import { useCallback, useRef, useState } from 'react';
import { buildPrinterCandidates, type PrinterCandidate } from '../candidates';
import { discoverPrinters } from '../discovery';
import type { PrintHost } from '../printHost';
import { failureMessage } from '../printRoute';

export interface PrinterDiscovery {
  scanning: boolean;
  /** A scan has finished without failing, so an empty list means nothing was found. */
  scanned: boolean;
  /** "Scan failed: ..." after a failed scan. */
  error: string | null;
  candidates: PrinterCandidate[];
  showAll: boolean;
}

const FRESH: PrinterDiscovery = {
  scanning: false,
  scanned: false,
  error: null,
  candidates: [],
  showAll: false,
};

/** Runs "Detect printers": one scan at a time, the network included. */
export function usePrinterDiscovery(host: PrintHost) {
  const [discovery, setDiscovery] = useState<PrinterDiscovery>(FRESH);
  // A second press during a scan must not start another: the state may not show it yet.
  const running = useRef(false);

  const detect = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setDiscovery({ ...FRESH, scanning: true });
    try {
      const candidates = buildPrinterCandidates(await discoverPrinters(true, host));
      setDiscovery({ ...FRESH, scanned: true, candidates });
    } catch (reason) {
      setDiscovery({ ...FRESH, error: `Scan failed: ${failureMessage(reason)}` });
    } finally {
      running.current = false;
    }
  }, [host]);

  const showEverything = useCallback(() => {
    setDiscovery((current) => ({ ...current, showAll: true }));
  }, []);

  return { discovery, detect, showEverything };
}
