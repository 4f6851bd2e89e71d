/**
 * The till's scan toast: one at a time, a newer scan replacing it, gone after the scan
 * toast time. It is the till's own, shown over the product area, so the console's toasts
 * (bottom right, over the charge button) stay free for everything else.
 */
import { create } from 'zustand';
import { SCAN_TOAST_MS, type ScanToast } from './scanFeedback';

interface ScanToastState {
  /** Grows with every toast, so a repeated scan of the same code shows afresh. */
  serial: number;
  shown: ScanToast | null;
}

export const useScanToastStore = create<ScanToastState>()(() => ({ serial: 0, shown: null }));

let hideTimer: ReturnType<typeof setTimeout> | null = null;

export function showScanToast(said: ScanToast): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  useScanToastStore.setState((state) => ({ serial: state.serial + 1, shown: said }));
  hideTimer = setTimeout(() => {
    hideTimer = null;
    useScanToastStore.setState({ shown: null });
  }, SCAN_TOAST_MS);
}

export function hideScanToast(): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
  useScanToastStore.setState({ shown: null });
}

export const useScanToast = () => useScanToastStore((state) => state.shown);
export const useScanToastSerial = () => useScanToastStore((state) => state.serial);
