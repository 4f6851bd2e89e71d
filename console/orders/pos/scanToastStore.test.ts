import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SCAN_TOAST_MS, type ScanToast } from './scanFeedback';
import { hideScanToast, showScanToast, useScanToastStore } from './scanToastStore';

const miss = (code: string): ScanToast => ({
  kind: 'miss',
  title: 'Unknown code',
  subtitle: code,
  toneHz: 220,
});

const shown = () => useScanToastStore.getState().shown?.subtitle ?? null;

describe('the scan toast', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    hideScanToast();
    vi.useRealTimers();
  });

  it('shows one toast at a time, each for its full time from its own scan', () => {
    showScanToast(miss('111'));
    vi.advanceTimersByTime(SCAN_TOAST_MS - 100);
    showScanToast(miss('222'));
    expect(shown()).toBe('222');
    // The first toast's time runs out here; the newer one must stay.
    vi.advanceTimersByTime(200);
    expect(shown()).toBe('222');
    vi.advanceTimersByTime(SCAN_TOAST_MS - 200 - 1);
    expect(shown()).toBe('222');
    vi.advanceTimersByTime(1);
    expect(shown()).toBeNull();
  });

  it('shows the same code scanned twice afresh', () => {
    showScanToast(miss('111'));
    const first = useScanToastStore.getState().serial;
    showScanToast(miss('111'));
    expect(useScanToastStore.getState().serial).toBe(first + 1);
  });
});
