import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createScreenToast, TOAST_MS } from './screenToast';

describe("the order screen's toast", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('shows one toast at a time, each for its own 3,500 ms', () => {
    const toast = createScreenToast();
    const listener = vi.fn();
    toast.subscribe(listener);
    toast.show('Order archived');
    vi.advanceTimersByTime(2_000);
    toast.show('Failed to save tags', 'error');
    expect(toast.current()).toMatchObject({ text: 'Failed to save tags', kind: 'error' });

    // The first toast's time is up; the second has 2,000 ms to go.
    vi.advanceTimersByTime(TOAST_MS - 2_000);
    expect(toast.current()?.text).toBe('Failed to save tags');
    vi.advanceTimersByTime(2_000 - 1);
    expect(toast.current()?.text).toBe('Failed to save tags');
    vi.advanceTimersByTime(1);
    expect(toast.current()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(3);
  });

  it('stops its timer when the screen goes', () => {
    const toast = createScreenToast();
    const listener = vi.fn();
    toast.subscribe(listener);
    toast.show('Note added');
    toast.dispose();
    vi.advanceTimersByTime(TOAST_MS);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});
