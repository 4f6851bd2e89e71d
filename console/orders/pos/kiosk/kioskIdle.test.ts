import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_DISCOUNT } from '../cartTotals';
import {
  openTill,
  setCharging,
  setDiscount,
  setNote,
  setPaymentInFlight,
  showTab,
  startNewSale,
  useTillStore,
} from '../tillStore';
import {
  KIOSK_IDLE_CHECK_MS,
  KIOSK_IDLE_RESET_MS,
  startIdleReset,
  type IdleReset,
} from './kioskIdle';

const LINE = {
  key: 'p1',
  product_id: 'p1',
  title: 'Sukuma wiki',
  variant_id: null,
  variant_name: '',
  image: '',
  price: 30,
  quantity: 2,
};

/** A kiosk sale in progress: a line, a code, a note, the payment sheet open. */
function abandonedSale() {
  openTill();
  useTillStore.setState({ lines: [LINE] });
  setDiscount({ mode: 'voucher', code: 'KARIBU', amount: 10 });
  setNote('no bag');
  showTab('orders');
  setCharging(true);
}

describe('the kiosk idle reset', () => {
  let idle: IdleReset | null = null;

  beforeEach(() => {
    vi.useFakeTimers();
    abandonedSale();
    idle = startIdleReset({
      paymentInFlight: () => useTillStore.getState().paymentInFlight,
      reset: startNewSale,
    });
  });

  afterEach(() => {
    idle?.stop();
    vi.useRealTimers();
  });

  const cleared = () => {
    const state = useTillStore.getState();
    return (
      state.lines.length === 0 &&
      state.discount === NO_DISCOUNT &&
      state.note === '' &&
      !state.charging &&
      state.tab === 'sell'
    );
  };

  it.each([
    // The first check at or past 90 s is the one at 90 s.
    [KIOSK_IDLE_RESET_MS - KIOSK_IDLE_CHECK_MS, false],
    [KIOSK_IDLE_RESET_MS - 1, false],
    [KIOSK_IDLE_RESET_MS, true],
  ])('after %i ms without a touch the sale is cleared: %s', (elapsed, expected) => {
    vi.advanceTimersByTime(elapsed);
    expect(cleared()).toBe(expected);
  });

  it('counts the 90 s from the last touch', () => {
    vi.advanceTimersByTime(60_000);
    idle?.touch();
    vi.advanceTimersByTime(KIOSK_IDLE_RESET_MS - KIOSK_IDLE_CHECK_MS);
    expect(cleared()).toBe(false);
    vi.advanceTimersByTime(KIOSK_IDLE_CHECK_MS);
    expect(cleared()).toBe(true);
  });

  it('leaves a payment in flight alone, and gives a full 90 s once it ends', () => {
    setPaymentInFlight(true);
    vi.advanceTimersByTime(5 * KIOSK_IDLE_RESET_MS);
    expect(useTillStore.getState().lines).toEqual([LINE]);
    expect(useTillStore.getState().charging).toBe(true);

    setPaymentInFlight(false);
    vi.advanceTimersByTime(KIOSK_IDLE_RESET_MS - KIOSK_IDLE_CHECK_MS);
    expect(cleared()).toBe(false);
    vi.advanceTimersByTime(KIOSK_IDLE_CHECK_MS);
    expect(cleared()).toBe(true);
  });

  it('checks nothing once stopped', () => {
    idle?.stop();
    vi.advanceTimersByTime(2 * KIOSK_IDLE_RESET_MS);
    expect(useTillStore.getState().lines).toEqual([LINE]);
  });
});
