import { useEffect } from 'react';
import { pagePrintHost, type PrintHost } from '../printHost';
import type { PrinterProfile } from '../printerProfile';
import { usePrinterHydrated, usePrinterProfile, usePrinterStore } from '../printerStore';
import { PrinterSettingsView } from './PrinterSettingsView';

export interface PrinterSettingsScreenProps {
  /** Where the console runs; the page's own host unless a caller supplies one. */
  host?: PrintHost;
}

function update(partial: Partial<PrinterProfile>) {
  usePrinterStore.getState().update(partial);
}

/**
 * The receipt printer settings screen. Every change is stored at once; there is nothing
 * to save.
 */
export function PrinterSettingsScreen({ host = pagePrintHost() }: PrinterSettingsScreenProps) {
  const hydrated = usePrinterHydrated();
  const profile = usePrinterProfile();

  // Read on entry: the point of sale or another window may have changed the stored profile.
  useEffect(() => {
    usePrinterStore.getState().hydrate();
  }, []);

  return <PrinterSettingsView host={host} profile={hydrated ? profile : null} update={update} />;
}
