/**
 * Waiting for a payment the backend settles on its own: an M-Pesa prompt on the
 * customer's phone or a card payment on the checkout page. The wait asks for the order's
 * payment status at a fixed pace, one request at a time, until the payment is paid,
 * failed or the window runs out. Time and timers come in from outside so that a whole
 * five-minute wait can be stepped through in a test.
 */
import { isRecord, nonEmptyText } from '../../../core/json';
import { cancelTimer, now, startTimer } from '../../../core/platform/clock';

/** Between the end of one status request and the start of the next. */
export const PAYMENT_POLL_INTERVAL_MS = 2_500;
/** How long the till waits for the customer to confirm an M-Pesa prompt. */
export const MPESA_PROMPT_WINDOW_MS = 120_000;
/** How long the till waits for a card payment on the checkout page. */
export const CARD_PAYMENT_WINDOW_MS = 300_000;

/** What checkout, retry-stk and payment-status answer, read defensively. */
export interface PaymentAnswer {
  /** "paid", "failed", or anything else while the payment is still open. */
  status: string;
  orderId: string | null;
  orderNumber: string | null;
  /** What the customer pays, in shillings; null when the answer has none. */
  amount: number | null;
  mpesaReceipt: string | null;
  failureReason: string | null;
  receiptUrl: string | null;
  authorizationUrl: string | null;
  clientUuid: string | null;
}

/** Any JSON the backend sent; fields of the wrong type count as absent. */
export function readPaymentAnswer(data: unknown): PaymentAnswer {
  const fields = isRecord(data) ? data : {};
  const amount = fields.amount;
  return {
    status: typeof fields.status === 'string' ? fields.status : '',
    orderId: nonEmptyText(fields.order_id),
    orderNumber: nonEmptyText(fields.order_number),
    amount: typeof amount === 'number' && Number.isFinite(amount) && amount >= 0 ? amount : null,
    mpesaReceipt: nonEmptyText(fields.mpesa_receipt),
    failureReason: nonEmptyText(fields.failure_reason),
    receiptUrl: nonEmptyText(fields.receipt_url),
    authorizationUrl: nonEmptyText(fields.authorization_url),
    clientUuid: nonEmptyText(fields.client_uuid),
  };
}

export type PaymentWaitEnd =
  | { kind: 'paid'; answer: PaymentAnswer }
  /** The backend reports the payment failed; `reason` as it gave it, if at all. */
  | { kind: 'failed'; reason: string | null }
  /** The window closed with no answer either way. */
  | { kind: 'expired' };

/** Time and one-shot timers; `startTimer` gives back the function that cancels it. */
export interface PaymentWaitClock {
  now: () => number;
  startTimer: (delayMs: number, callback: () => void) => () => void;
}

export const systemClock: PaymentWaitClock = {
  now,
  startTimer: (delayMs, callback) => {
    const timer = startTimer(delayMs, callback);
    return () => {
      cancelTimer(timer);
    };
  },
};

export interface PaymentWaitOptions {
  /** One payment-status request; its answer's body, or a rejection. */
  askStatus: () => Promise<unknown>;
  windowMs: number;
  /** Called once, unless the wait is stopped first. */
  onEnd: (end: PaymentWaitEnd) => void;
  clock?: PaymentWaitClock;
}

export interface PaymentWait {
  /** When the window closes, in the clock's milliseconds. */
  deadline: number;
  /** Ends the wait for good: no further request, and a late answer is dropped. */
  stop: () => void;
}

/**
 * Starts waiting. Each request goes out one interval after the previous one came back, so
 * a slow backend never has two requests open for the same order. A request that fails
 * (no connection, a server error) is simply asked again; only the deadline ends the wait
 * then. The request that goes out at or after the deadline is the last one, and a "paid"
 * it brings back still counts: the customer paid, however late the news arrived.
 */
export function waitForPayment({
  askStatus,
  windowMs,
  onEnd,
  clock = systemClock,
}: PaymentWaitOptions): PaymentWait {
  const deadline = clock.now() + windowMs;
  let stopped = false;
  let cancelTimer: (() => void) | null = null;

  const end = (outcome: PaymentWaitEnd) => {
    if (stopped) return;
    stopped = true;
    onEnd(outcome);
  };

  const afterAnswer = (answer: PaymentAnswer | null) => {
    if (stopped) return;
    if (answer?.status === 'paid') {
      end({ kind: 'paid', answer });
    } else if (answer?.status === 'failed') {
      end({ kind: 'failed', reason: answer.failureReason });
    } else if (clock.now() >= deadline) {
      end({ kind: 'expired' });
    } else {
      schedule();
    }
  };

  const ask = () => {
    cancelTimer = null;
    if (stopped) return;
    let request: Promise<unknown>;
    try {
      request = askStatus();
    } catch {
      afterAnswer(null);
      return;
    }
    request.then(
      (data) => {
        afterAnswer(readPaymentAnswer(data));
      },
      () => {
        afterAnswer(null);
      },
    );
  };

  function schedule() {
    cancelTimer = clock.startTimer(PAYMENT_POLL_INTERVAL_MS, ask);
  }

  schedule();
  return {
    deadline,
    stop: () => {
      stopped = true;
      cancelTimer?.();
      cancelTimer = null;
    },
  };
}

/**
 * The countdown under a waiting prompt: "Waiting 1:05" with the seconds rounded up, so
 * it never reads 0:00 while time is left; once the window has run out, the last request
 * is on its way.
 */
export function countdownText(deadline: number, nowMs: number): string {
  const remaining = deadline - nowMs;
  if (!(remaining > 0)) return 'Checking one last time…';
  const seconds = Math.ceil(remaining / 1000);
  const minutes = Math.floor(seconds / 60);
  return `Waiting ${minutes}:${String(seconds % 60).padStart(2, '0')}`;
}
