/**
 * The browser printer that receives receipts when the console runs in a browser tab
 * with WebUSB or Web Serial. Kept in memory only: a browser hands out device access per
 * page, so after a reload the printer is found again among the granted devices.
 */
import { create } from 'zustand';
import type { BrowserPrinter } from './browserPrinters';

export interface BrowserPrinterState {
  active: BrowserPrinter | null;
  activate(printer: BrowserPrinter | null): void;
}

export const useBrowserPrinterStore = create<BrowserPrinterState>()((set) => ({
  active: null,
  activate(printer) {
    set({ active: printer });
  },
}));

export function activeBrowserPrinter(): BrowserPrinter | null {
  return useBrowserPrinterStore.getState().active;
}
