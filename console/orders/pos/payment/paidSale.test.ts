import { describe, expect, it } from 'vitest';
import { ApiError } from '../../../core/api/apiError';
import { paidSaleResult, paymentOrderOf, requestFailureText, type PaymentOrder } from './paidSale';
import { readPaymentAnswer } from './paymentPoll';
import { receiptRedirectUrl } from '../../../core/outbox/offlineOrder';

const order: PaymentOrder = { orderId: 'o1', orderNumber: 'POS-1042', amount: 1015 };

describe('paidSaleResult', () => {
  it('takes a confirmed prompt with its receipt code and receipt link', () => {
    const answer = readPaymentAnswer({
      status: 'paid',
      order_number: 'POS-1042',
      amount: 1015,
      mpesa_receipt: 'QGH7XK2P1A',
      receipt_url: 'http://127.0.0.1:8787/dev/etims/verify/x',
    });
    expect(paidSaleResult(answer, order, 'mpesa', 101_500)).toEqual({
      clientUuid: '',
      orderId: 'o1',
      orderNumber: 'POS-1042',
      receiptUrl: 'http://127.0.0.1:8787/dev/etims/verify/x',
      total: 1015,
      tender: 'mpesa',
      mpesaReceipt: 'QGH7XK2P1A',
      mpesaConfirmed: true,
    });
  });

  it("links the sale's own receipt page when the backend names its client id", () => {
    const answer = readPaymentAnswer({
      status: 'paid',
      client_uuid: '3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e7f',
      receipt_url: 'http://127.0.0.1:8787/dev/etims/verify/x',
    });
    const result = paidSaleResult(answer, order, 'card', 101_500);
    expect(result.clientUuid).toBe('3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e7f');
    expect(result.receiptUrl).toBe(receiptRedirectUrl('3f2b8c1e-9a4d-4c2b-8f1e-2a3b4c5d6e7f'));
  });

  it.each<[string, Record<string, unknown>, PaymentOrder | null, number, string]>([
    ['the answer', { amount: 990, order_number: 'POS-7' }, order, 990, 'POS-7'],
    ['the first answer', {}, order, 1015, 'POS-1042'],
    ['the till', {}, { ...order, amount: null }, 1012.5, 'POS-1042'],
    ['the till, with no order known', {}, null, 1012.5, ''],
  ])('takes the total and number from %s', (_name, fields, known, total, number) => {
    const result = paidSaleResult(
      readPaymentAnswer({ status: 'paid', ...fields }),
      known,
      'card',
      101_250,
    );
    expect([result.total, result.orderNumber]).toEqual([total, number]);
    expect([result.mpesaReceipt, result.mpesaConfirmed]).toEqual([null, false]);
  });

  it('names the order of an open answer, and none when the answer has no order id', () => {
    expect(
      paymentOrderOf(
        readPaymentAnswer({ status: 'pending', order_id: 'o1', order_number: 'POS-1' }),
      ),
    ).toEqual({ orderId: 'o1', orderNumber: 'POS-1', amount: null });
    expect(paymentOrderOf(readPaymentAnswer({ status: 'pending' }))).toBeNull();
  });
});

describe('requestFailureText', () => {
  const answered = (data: unknown) =>
    new ApiError('Request failed with status code 400', {
      kind: 'http',
      method: 'POST',
      url: '/sellers/me/pos/checkout',
      response: { status: 400, headers: new Headers(), data },
    });

  it.each<[string, unknown, string]>([
    [
      "the answer's error",
      answered({ error: 'phone must be a Kenyan mobile number such as 0712 345 678 (got "12")' }),
      'phone must be a Kenyan mobile number such as 0712 345 678 (got "12")',
    ],
    ["the error's text", answered({}), 'Request failed with status code 400'],
    [
      "the error's text when nothing answered",
      new ApiError('Network Error', { kind: 'network', method: 'POST', url: '/x' }),
      'Network Error',
    ],
    ['the fallback', 'thrown text', 'Could not send the M-Pesa prompt'],
    ['the fallback for an empty message', new Error(' '), 'Could not send the M-Pesa prompt'],
  ])('shows %s', (_name, error, text) => {
    expect(requestFailureText(error, 'Could not send the M-Pesa prompt')).toBe(text);
  });
});
