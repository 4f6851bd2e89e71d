import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../../core/api/apiError';
import {
  VOUCHER_RECHECK_MS,
  checkVoucher,
  createVoucherRecheck,
  voucherRefusalText,
  type ValidateVoucher,
  type VoucherDiscount,
} from './voucherCheck';

function refusal(status: number, data: unknown) {
  return new ApiError(`Request failed with status ${status}`, {
    kind: 'http',
    method: 'POST',
    url: '/sellers/me/pos/voucher/validate',
    response: { status, headers: new Headers(), data },
  });
}

/** A validate call answered by hand, so a test decides when and how each check ends. */
function pendingValidate() {
  const calls: {
    body: { code: string; subtotal: number };
    settle: (discount: number | Error) => void;
  }[] = [];
  const validate: ValidateVoucher = (body) =>
    new Promise((resolve, reject) => {
      calls.push({
        body,
        settle: (outcome) => {
          if (outcome instanceof Error) reject(outcome);
          else resolve({ data: { valid: true, discount: outcome } });
        },
      });
    });
  return { validate, calls };
}

describe('checking a code', () => {
  it.each([
    [' karibu10 ', 123_456.4, 12_346, 'KARIBU10', 123_456, 123.46],
    ['SAVE', 50_000, 0, 'SAVE', 50_000, 0],
    ['half', 999.5, 500, 'HALF', 1000, 5],
  ])(
    '%j on %d cents is sent as %s / %d and gives %d shillings',
    async (typed, subtotal, discountCents, sentCode, sentSubtotal, amount) => {
      const validate = vi.fn<ValidateVoucher>(() =>
        Promise.resolve({ data: { discount: discountCents } }),
      );
      await expect(checkVoucher(validate, typed, subtotal)).resolves.toEqual({
        mode: 'voucher',
        code: sentCode,
        amount,
      });
      expect(validate).toHaveBeenCalledWith({ code: sentCode, subtotal: sentSubtotal });
    },
  );

  it.each([
    ['the backend error', refusal(400, { error: 'Code X is not active' }), 'Code X is not active'],
    ['the error text when the body has none', refusal(500, {}), 'Request failed with status 500'],
    ['the error text of a network failure', new Error('Network Error'), 'Network Error'],
    ['Invalid code for anything else', 'boom', 'Invalid code'],
  ])('explains a refusal with %s', (_, error, text) => {
    expect(voucherRefusalText(error)).toBe(text);
  });

  it.each([
    ['no discount', { valid: true }],
    ['a negative discount', { discount: -100 }],
    ['a discount as text', { discount: '100' }],
  ])('refuses an answer with %s rather than apply it', async (_, data) => {
    const validate: ValidateVoucher = () => Promise.resolve({ data });
    const error = await checkVoucher(validate, 'X', 1000).catch((caught: unknown) => caught);
    expect(voucherRefusalText(error)).toBe('Invalid code');
  });
});

describe('checking an applied code again when the subtotal changes', () => {
  let applied: VoucherDiscount[];
  let refused: string[];

  beforeEach(() => {
    vi.useFakeTimers();
    applied = [];
    refused = [];
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  function recheckWith(validate: ValidateVoucher) {
    return createVoucherRecheck({
      validate,
      onApplied: (discount) => applied.push(discount),
      onRefused: (code) => refused.push(code),
    });
  }

  it('checks once, 350 ms after the last change, with the latest subtotal', async () => {
    const { validate, calls } = pendingValidate();
    const recheck = recheckWith(validate);
    recheck.subtotalChanged('KARIBU', 10_000);
    vi.advanceTimersByTime(200);
    recheck.subtotalChanged('KARIBU', 15_000);
    vi.advanceTimersByTime(VOUCHER_RECHECK_MS - 1);
    expect(calls).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(calls.map((call) => call.body)).toEqual([{ code: 'KARIBU', subtotal: 15_000 }]);
    calls[0]?.settle(1_500);
    await vi.runAllTimersAsync();
    expect(applied).toEqual([{ mode: 'voucher', code: 'KARIBU', amount: 15 }]);
  });

  it('drops the answer of a check that a newer change overtook', async () => {
    const { validate, calls } = pendingValidate();
    const recheck = recheckWith(validate);
    recheck.subtotalChanged('KARIBU', 10_000);
    vi.advanceTimersByTime(VOUCHER_RECHECK_MS);
    recheck.subtotalChanged('KARIBU', 30_000);
    vi.advanceTimersByTime(VOUCHER_RECHECK_MS);
    expect(calls).toHaveLength(2);
    // The newer check answers first; the older refusal arriving late changes nothing.
    calls[1]?.settle(3_000);
    await vi.runAllTimersAsync();
    calls[0]?.settle(refusal(400, { error: 'Code KARIBU needs an order of at least Ksh 200' }));
    await vi.runAllTimersAsync();
    expect(applied).toEqual([{ mode: 'voucher', code: 'KARIBU', amount: 30 }]);
    expect(refused).toEqual([]);
  });

  it.each([
    ['a refusal', refusal(400, { error: 'Code KARIBU has reached its usage limit' })],
    ['a failed request', new Error('Network Error')],
  ])('takes the code off after %s', async (_, failure) => {
    const { validate, calls } = pendingValidate();
    recheckWith(validate).subtotalChanged('karibu', 5_000);
    vi.advanceTimersByTime(VOUCHER_RECHECK_MS);
    calls[0]?.settle(failure);
    await vi.runAllTimersAsync();
    expect(refused).toEqual(['KARIBU']);
    expect(applied).toEqual([]);
  });

  it('neither checks nor answers once cancelled', async () => {
    const { validate, calls } = pendingValidate();
    const recheck = recheckWith(validate);
    recheck.subtotalChanged('KARIBU', 5_000);
    vi.advanceTimersByTime(VOUCHER_RECHECK_MS);
    recheck.subtotalChanged('KARIBU', 6_000);
    recheck.cancel();
    vi.advanceTimersByTime(10 * VOUCHER_RECHECK_MS);
    calls[0]?.settle(refusal(400, { error: 'no' }));
    await vi.runAllTimersAsync();
    expect(calls).toHaveLength(1);
    expect(refused).toEqual([]);
  });
});
