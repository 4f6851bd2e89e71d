import { describe, expect, it } from 'vitest';
import {
  CARD_PAYMENT_WINDOW_MS,
  countdownText,
  MPESA_PROMPT_WINDOW_MS,
  PAYMENT_POLL_INTERVAL_MS,
  readPaymentAnswer,
  waitForPayment,
  type PaymentWaitClock,
  type PaymentWaitEnd,
} from './paymentPoll';

/** A clock that moves only when told, running each timer at its exact due time. */
class ManualClock implements PaymentWaitClock {
  private time = 0;
  private timers: { due: number; callback: () => void; id: number }[] = [];
  private nextId = 0;

  now = () => this.time;

  startTimer = (delayMs: number, callback: () => void) => {
    const id = this.nextId++;
    this.timers.push({ due: this.time + delayMs, callback, id });
    return () => {
      this.timers = this.timers.filter((timer) => timer.id !== id);
    };
  };

  get pendingTimers(): number {
    return this.timers.length;
  }

  /** Moves time forward by `ms`, running due timers and letting answers arrive between. */
  async advance(ms: number): Promise<void> {
    const until = this.time + ms;
    await settle();
    for (;;) {
      this.timers.sort((a, b) => a.due - b.due);
      const next = this.timers[0];
      if (next === undefined || next.due > until) break;
      this.timers.shift();
      this.time = next.due;
      next.callback();
      await settle();
    }
    this.time = until;
    await settle();
  }
}

/** Lets every promise reaction that is ready run (a real macrotask turn). */
const settle = () =>
  new Promise<void>((resolve) => {
    globalThis.setTimeout(resolve, 0);
  });

type Reply = { status: string; failure_reason?: string; mpesa_receipt?: string } | 'network down';

/**
 * A status endpoint that gives `replies` in turn and then keeps giving the last one,
 * recording when each request went out.
 */
function statusEndpoint(replies: readonly Reply[]) {
  const askedAt: number[] = [];
  const ask = (clock: ManualClock) => () => {
    askedAt.push(clock.now());
    const reply = replies[Math.min(askedAt.length - 1, replies.length - 1)];
    return reply === 'network down'
      ? Promise.reject(new Error('Network Error'))
      : Promise.resolve(reply);
  };
  return { askedAt, ask };
}

function startWait(replies: readonly Reply[], windowMs: number) {
  const clock = new ManualClock();
  const endpoint = statusEndpoint(replies);
  const ends: { end: PaymentWaitEnd; at: number }[] = [];
  const wait = waitForPayment({
    askStatus: endpoint.ask(clock),
    windowMs,
    onEnd: (end) => ends.push({ end, at: clock.now() }),
    clock,
  });
  return { clock, endpoint, ends, wait };
}

const pending: Reply = { status: 'pending' };
const paid: Reply = { status: 'paid', mpesa_receipt: 'QGH7XK2P1A' };

describe('waitForPayment', () => {
  it.each<[string, Reply[], number, PaymentWaitEnd['kind'], number]>([
    ['paid on the second request', [pending, paid], MPESA_PROMPT_WINDOW_MS, 'paid', 2],
    ['paid after failed requests', ['network down', 'network down', paid], 120_000, 'paid', 3],
    ['failed on the first request', [{ status: 'failed' }], MPESA_PROMPT_WINDOW_MS, 'failed', 1],
    // 48 requests: at 2.5 s, 5 s, ... and the last one exactly at the 120 s deadline.
    ['never settled (prompt)', [pending], MPESA_PROMPT_WINDOW_MS, 'expired', 48],
    ['never settled (card)', [pending], CARD_PAYMENT_WINDOW_MS, 'expired', 120],
    ['no request ever answered', ['network down'], MPESA_PROMPT_WINDOW_MS, 'expired', 48],
    ['unknown status words', [{ status: 'processing' }], MPESA_PROMPT_WINDOW_MS, 'expired', 48],
  ])('%s', async (_name, replies, windowMs, kind, requests) => {
    const { clock, endpoint, ends } = startWait(replies, windowMs);
    await clock.advance(windowMs + 60_000);

    expect(ends.map(({ end }) => end.kind)).toEqual([kind]);
    expect(endpoint.askedAt).toHaveLength(requests);
    expect(endpoint.askedAt.slice(0, 3)).toEqual(
      [2_500, 5_000, 7_500].slice(0, Math.min(3, requests)),
    );
    expect(clock.pendingTimers).toBe(0);
  });

  it('hands over the paid answer and the failure reason as the backend gave them', async () => {
    const paidWait = startWait([paid], MPESA_PROMPT_WINDOW_MS);
    const failedWait = startWait(
      [{ status: 'failed', failure_reason: 'Request cancelled by user' }],
      MPESA_PROMPT_WINDOW_MS,
    );
    await paidWait.clock.advance(PAYMENT_POLL_INTERVAL_MS);
    await failedWait.clock.advance(PAYMENT_POLL_INTERVAL_MS);

    const [paidEnd] = paidWait.ends;
    expect(paidEnd?.end.kind === 'paid' && paidEnd.end.answer.mpesaReceipt).toBe('QGH7XK2P1A');
    expect(failedWait.ends[0]?.end).toEqual({
      kind: 'failed',
      reason: 'Request cancelled by user',
    });
  });

  it('counts a "paid" brought back by the request sent at the deadline', async () => {
    const replies: Reply[] = Array<Reply>(47).fill(pending).concat([paid]);
    const { clock, endpoint, ends } = startWait(replies, MPESA_PROMPT_WINDOW_MS);
    await clock.advance(MPESA_PROMPT_WINDOW_MS);

    expect(endpoint.askedAt.at(-1)).toBe(MPESA_PROMPT_WINDOW_MS);
    expect(ends.map(({ end }) => end.kind)).toEqual(['paid']);
  });

  it('never has two requests open: a slow answer holds back the next request', async () => {
    const clock = new ManualClock();
    const answers: ((value: unknown) => void)[] = [];
    const askedAt: number[] = [];
    const ends: PaymentWaitEnd[] = [];
    waitForPayment({
      askStatus: () => {
        askedAt.push(clock.now());
        return new Promise((resolve) => answers.push(resolve));
      },
      windowMs: MPESA_PROMPT_WINDOW_MS,
      onEnd: (end) => ends.push(end),
      clock,
    });

    await clock.advance(20_000);
    expect(askedAt).toEqual([2_500]);

    answers[0]?.({ status: 'pending' });
    await clock.advance(PAYMENT_POLL_INTERVAL_MS);
    expect(askedAt).toEqual([2_500, 22_500]);
    expect(ends).toEqual([]);
  });

  it('stops for good: no further request, and an answer already on its way is dropped', async () => {
    const clock = new ManualClock();
    const answers: ((value: unknown) => void)[] = [];
    const ends: PaymentWaitEnd[] = [];
    const wait = waitForPayment({
      askStatus: () => new Promise((resolve) => answers.push(resolve)),
      windowMs: MPESA_PROMPT_WINDOW_MS,
      onEnd: (end) => ends.push(end),
      clock,
    });
    await clock.advance(PAYMENT_POLL_INTERVAL_MS);
    expect(answers).toHaveLength(1);

    wait.stop();
    answers[0]?.({ status: 'paid' });
    await clock.advance(MPESA_PROMPT_WINDOW_MS * 2);

    expect(ends).toEqual([]);
    expect(answers).toHaveLength(1);
    expect(clock.pendingTimers).toBe(0);
  });

  it('stopped between requests, it sends nothing more', async () => {
    const { clock, endpoint, ends, wait } = startWait([pending], MPESA_PROMPT_WINDOW_MS);
    await clock.advance(6_000);
    wait.stop();
    await clock.advance(MPESA_PROMPT_WINDOW_MS);

    expect(endpoint.askedAt).toEqual([2_500, 5_000]);
    expect(ends).toEqual([]);
    expect(wait.deadline).toBe(MPESA_PROMPT_WINDOW_MS);
  });
});

describe('countdownText', () => {
  it.each<[number, string]>([
    [120_000, 'Waiting 2:00'],
    [119_001, 'Waiting 2:00'],
    [119_000, 'Waiting 1:59'],
    [65_000, 'Waiting 1:05'],
    [60_000, 'Waiting 1:00'],
    [9_500, 'Waiting 0:10'],
    [1, 'Waiting 0:01'],
    [0, 'Checking one last time…'],
    [-2_500, 'Checking one last time…'],
  ])('%i ms left: %s', (remaining, text) => {
    expect(countdownText(1_000_000 + remaining, 1_000_000)).toBe(text);
  });
});

describe('readPaymentAnswer', () => {
  it('reads what the backend sends', () => {
    expect(
      readPaymentAnswer({
        status: 'pending',
        order_id: 'o1',
        order_number: 'POS-1042',
        amount: 1015,
        mpesa_receipt: null,
        failure_reason: null,
        receipt_url: '',
        authorization_url: 'http://127.0.0.1:8787/dev/pay/abc',
        reference: 'abc',
      }),
    ).toEqual({
      status: 'pending',
      orderId: 'o1',
      orderNumber: 'POS-1042',
      amount: 1015,
      mpesaReceipt: null,
      failureReason: null,
      receiptUrl: null,
      authorizationUrl: 'http://127.0.0.1:8787/dev/pay/abc',
      clientUuid: null,
    });
  });

  it.each<[string, unknown]>([
    ['not an object', 'paid'],
    ['null', null],
    ['an array', [{ status: 'paid' }]],
    ['fields of the wrong type', { status: 1, amount: '1015', order_number: 42 }],
    ['an amount that is not a finite sum', { amount: Number.NaN }],
    ['a negative amount', { amount: -5 }],
  ])('takes %s as an answer with nothing in it', (_name, data) => {
    const answer = readPaymentAnswer(data);
    expect(answer.status).not.toBe('paid');
    expect(answer.amount).toBeNull();
    expect(answer.orderNumber).toBeNull();
  });
});
