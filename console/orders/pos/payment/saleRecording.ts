/**
 * Recording a cash or hand-recorded M-Pesa sale from the confirm button. A buyer's tax
 * PIN or a promoter code needs the backend (eTIMS buyer validation, commission), so
 * those go to the point-of-sale sale endpoint and are refused offline; every other sale
 * goes through the outbox, online or not, so a sale never waits on the network.
 */
import { isApiError } from '../../../core/api/apiError';
import { posAPI } from '../../../core/api';
import { isRecord } from '../../../core/json';
import { createOfflineOrder, receiptRedirectUrl } from '../../../core/outbox/offlineOrder';
import { offlineOrderInput, type CounterSale } from '../saleOrder';
import { posSaleFields, type PosSaleRequest } from './posSaleBody';
import type { SaleResult } from './saleResult';

export const B2B_OFFLINE_MESSAGE =
  'Business (B2B) sales with a KRA PIN need a live connection for eTIMS buyer validation. Reconnect and try again.';
export const PROMOTER_OFFLINE_MESSAGE =
  'Sales with a promoter code need a live connection so the commission is recorded. Reconnect, or remove the code.';
export const RECORD_FAILED_MESSAGE = 'Could not record the sale';

export type SaleRoute =
  { kind: 'refused'; message: string; forPin: boolean } | { kind: 'backend' } | { kind: 'outbox' };

/** Where a confirmed sale is recorded, or why it cannot be right now. */
export function saleRoute(sale: {
  taxId: string | null;
  promoterCode: string | null;
  offline: boolean;
}): SaleRoute {
  const needsBackend = sale.taxId !== null || sale.promoterCode !== null;
  if (!needsBackend) return { kind: 'outbox' };
  if (!sale.offline) return { kind: 'backend' };
  // `forPin`: the PIN is all that keeps the sale from the outbox.
  return {
    kind: 'refused',
    message: sale.taxId !== null ? B2B_OFFLINE_MESSAGE : PROMOTER_OFFLINE_MESSAGE,
    forPin: sale.taxId !== null && sale.promoterCode === null,
  };
}

function text(value: unknown): string {
  if (typeof value === 'string') return value;
  return typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

/**
 * The sale result from the sale endpoint's answer. An answer without an order id did not
 * record anything the till can point to, so it counts as a failure, not a sale.
 */
export function backendSaleResult(
  answer: unknown,
  paymentMethod: 'cash' | 'mpesa',
  netShillings: number,
): SaleResult {
  const body = isRecord(answer) ? answer : {};
  const orderId = text(body.order_id);
  if (orderId === '') throw new Error('The sale was not recorded: the answer named no order');
  const clientUuid = text(body.client_uuid);
  const total = typeof body.total === 'number' && Number.isFinite(body.total) ? body.total : null;
  return {
    clientUuid,
    orderId,
    orderNumber: text(body.order_number),
    receiptUrl: clientUuid === '' ? '' : receiptRedirectUrl(clientUuid),
    total: total ?? netShillings,
    tender: paymentMethod,
    mpesaReceipt: null,
    mpesaConfirmed: false,
  };
}

/** The answer's `error`, else the error's own text, else "Could not record the sale". */
export function recordErrorText(error: unknown): string {
  const data = isApiError(error) ? error.response?.data : undefined;
  if (isRecord(data) && typeof data.error === 'string' && data.error.trim() !== '') {
    return data.error;
  }
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return RECORD_FAILED_MESSAGE;
}

export interface ConfirmedSale {
  sale: CounterSale;
  request: PosSaleRequest;
  offline: boolean;
  netShillings: number;
}

/**
 * `pinRefused`: refused only because a buyer's PIN needs the backend, so the same sale can
 * go ahead without it as an ordinary receipt.
 */
export type RecordOutcome =
  { ok: true; result: SaleResult } | { ok: false; message: string; pinRefused?: boolean };

/** Records the sale where `saleRoute` sends it; a refusal or failure records nothing. */
export async function recordCounterSale(confirmed: ConfirmedSale): Promise<RecordOutcome> {
  const { sale, request } = confirmed;
  const route = saleRoute({
    taxId: request.taxId,
    promoterCode: request.promoterCode,
    offline: confirmed.offline,
  });
  if (route.kind === 'refused') {
    return { ok: false, message: route.message, pinRefused: route.forPin };
  }
  try {
    if (route.kind === 'backend') {
      const answer = await posAPI.sale({
        ...posSaleFields(request),
        payment_method: sale.paymentMethod,
      });
      return {
        ok: true,
        result: backendSaleResult(answer.data, sale.paymentMethod, confirmed.netShillings),
      };
    }
    const recorded = await createOfflineOrder(offlineOrderInput(sale));
    return {
      ok: true,
      result: {
        clientUuid: recorded.clientUuid,
        orderId: recorded.orderId,
        orderNumber: recorded.orderNumber,
        receiptUrl: recorded.receiptUrl,
        total: recorded.total,
        tender: sale.paymentMethod,
        mpesaReceipt: sale.mpesaReceipt ?? null,
        mpesaConfirmed: false,
      },
    };
  } catch (error) {
    return { ok: false, message: recordErrorText(error) };
  }
}
