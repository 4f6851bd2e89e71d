/**
 * What the M-Pesa and card panes share while they wait for a payment: the status wait
 * itself, the clock its countdown reads, the till's payment-in-flight flag and the
 * sheet's dismiss lock.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { posAPI } from '../../../core/api';
import { cancelInterval, now, startInterval } from '../../../core/platform/clock';
import { setPaymentInFlight } from '../tillStore';
import { waitForPayment, type PaymentWait, type PaymentWaitEnd } from './paymentPoll';

/** The latest value, for callbacks that outlive the render that made them. */
function useLatest<T>(value: T) {
  const ref = useRef(value);
  useEffect(() => {
    ref.current = value;
  });
  return ref;
}

/**
 * One payment wait at a time for the pane. Starting a new wait stops the old one, and
 * leaving the pane (the sheet closes, another method is picked) stops it too.
 */
export function usePaymentWait() {
  const waitRef = useRef<PaymentWait | null>(null);
  const [deadline, setDeadline] = useState<number | null>(null);

  const stop = useCallback(() => {
    waitRef.current?.stop();
    waitRef.current = null;
    setDeadline(null);
  }, []);

  const start = useCallback(
    (orderId: string, windowMs: number, onEnd: (end: PaymentWaitEnd) => void) => {
      waitRef.current?.stop();
      const wait = waitForPayment({
        askStatus: async () => (await posAPI.paymentStatus(orderId)).data,
        windowMs,
        onEnd: (end) => {
          waitRef.current = null;
          setDeadline(null);
          onEnd(end);
        },
      });
      waitRef.current = wait;
      setDeadline(wait.deadline);
    },
    [],
  );

  useEffect(
    () => () => {
      waitRef.current?.stop();
      waitRef.current = null;
    },
    [],
  );

  return { deadline, start, stop };
}

/**
 * The current time for a countdown, read afresh at each render and re-rendered every
 * second while `running`.
 */
export function useSecondsClock(running: boolean): number {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (!running) return;
    const interval = startInterval(1_000, () => {
      setTick((tick) => tick + 1);
    });
    return () => {
      cancelInterval(interval);
    };
  }, [running]);
  return now();
}

/**
 * Holds the till's payment-in-flight flag (the kiosk's idle reset waits while it is set)
 * from `hold(true)` to `hold(false)`, and lets go when the pane goes away. A paid sale is
 * handed over instead (`handOver`): the flag stays set for the result the sheet then
 * shows, and the sheet clears it with the sale, so no gap opens in which an idle reset
 * could wipe a result on show.
 */
export function usePaymentInFlightHold() {
  const holding = useRef(false);
  const hold = useCallback((inFlight: boolean) => {
    if (holding.current === inFlight) return;
    holding.current = inFlight;
    setPaymentInFlight(inFlight);
  }, []);
  const handOver = useCallback(() => {
    setPaymentInFlight(true);
    holding.current = false;
  }, []);
  useEffect(
    () => () => {
      if (holding.current) {
        holding.current = false;
        setPaymentInFlight(false);
      }
    },
    [],
  );
  return { hold, handOver };
}

/** Tells the sheet whether it may be dismissed by a tap outside; unlocked once the pane goes. */
export function useDismissLock(locked: boolean, onLockChange: (locked: boolean) => void) {
  const report = useLatest(onLockChange);
  useEffect(() => {
    report.current(locked);
  }, [locked, report]);
  useEffect(
    () => () => {
      report.current(false);
    },
    [report],
  );
}

export { useLatest };
