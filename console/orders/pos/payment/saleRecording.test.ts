import { describe, expect, it } from 'vitest';
import { ApiError } from '../../../core/api/apiError';
import { receiptRedirectUrl } from '../../../core/outbox/offlineOrder';
import {
  B2B_OFFLINE_MESSAGE,
  backendSaleResult,
  PROMOTER_OFFLINE_MESSAGE,
  recordCounterSale,
  recordErrorText,
  saleRoute,
} from './saleRecording';

describe('where a confirmed sale is recorded', () => {
  it.each([
    [null, null, false, { kind: 'outbox' }],
    [null, null, true, { kind: 'outbox' }],
    ['P051234567X', null, false, { kind: 'backend' }],
    [null, 'AGENT7', false, { kind: 'backend' }],
    ['P051234567X', null, true, { kind: 'refused', message: B2B_OFFLINE_MESSAGE, forPin: true }],
    [
      'P051234567X',
      'AGENT7',
      true,
      { kind: 'refused', message: B2B_OFFLINE_MESSAGE, forPin: false },
    ],
    [null, 'AGENT7', true, { kind: 'refused', message: PROMOTER_OFFLINE_MESSAGE, forPin: false }],
  ])('PIN %j, promoter %j, offline %s', (taxId, promoterCode, offline, route) => {
    expect(saleRoute({ taxId, promoterCode, offline })).toEqual(route);
  });

  it('offline with a buyer PIN refuses before recording anything', async () => {
    const outcome = await recordCounterSale({
      // An empty cart would throw if the sale got as far as the outbox.
      sale: {
        sellerId: 's1',
        lines: [],
        customer: null,
        discount: null,
        note: '',
        paymentMethod: 'cash',
        branch: null,
      },
      request: {
        lines: [],
        customer: null,
        discount: null,
        note: '',
        taxId: 'P051234567X',
        promoterCode: null,
        branch: null,
      },
      offline: true,
      netShillings: 0,
    });
    expect(outcome).toEqual({ ok: false, message: B2B_OFFLINE_MESSAGE, pinRefused: true });
  });
});

describe('the sale endpoint answer', () => {
  it('gives the result with the receipt link of the returned client id', () => {
    const result = backendSaleResult(
      { client_uuid: 'u-1', order_id: 'o1', order_number: 'KV-1042', total: 1460 },
      'mpesa',
      1400,
    );
    expect(result).toEqual({
      clientUuid: 'u-1',
      orderId: 'o1',
      orderNumber: 'KV-1042',
      receiptUrl: receiptRedirectUrl('u-1'),
      total: 1460,
      tender: 'mpesa',
      mpesaReceipt: null,
      mpesaConfirmed: false,
    });
  });

  it.each([[null], [{}], [{ order_number: 'KV-1' }]])('refuses %j as a recorded sale', (answer) => {
    expect(() => backendSaleResult(answer, 'cash', 10)).toThrow(/no order/);
  });
});

describe('the failure text', () => {
  const answered = (data: unknown) =>
    new ApiError('Request failed with status 422', {
      kind: 'http',
      method: 'POST',
      url: '/sellers/me/pos/sale',
      response: { status: 422, headers: new Headers(), data },
    });
  it.each([
    [
      answered({ error: 'Tax PIN P051234567X is not registered' }),
      'Tax PIN P051234567X is not registered',
    ],
    [answered({}), 'Request failed with status 422'],
    [new Error('Network Error'), 'Network Error'],
    ['weird', 'Could not record the sale'],
  ])('%#', (error, shown) => {
    expect(recordErrorText(error)).toBe(shown);
  });
});
