/**
 * Turning the backend's payment answers into what the payment sheet shows: the sale
 * result of a confirmed payment, and the text of a request that failed.
 */
import { apiErrorText } from '../../../core/api/apiError';
import { receiptRedirectUrl } from '../../../core/outbox/offlineOrder';
import type { PaymentAnswer } from './paymentPoll';
import type { SaleResult } from './saleResult';

/** The order a payment is for, as the first answer named it. */
export interface PaymentOrder {
  orderId: string;
  orderNumber: string;
  /** What the customer pays, in shillings, when the backend said so. */
  amount: number | null;
}

/**
 * The sale result of a payment the backend confirmed. The latest answer's order number
 * and amount win over what the first answer said; the amount the till worked out is the
 * last resort, so a receipt never shows a blank total.
 */
export function paidSaleResult(
  answer: PaymentAnswer,
  order: PaymentOrder | null,
  tender: 'mpesa' | 'card',
  tillTotalCents: number,
): SaleResult {
  const mpesa = tender === 'mpesa';
  return {
    clientUuid: answer.clientUuid ?? '',
    orderId: answer.orderId ?? order?.orderId ?? '',
    orderNumber: answer.orderNumber ?? order?.orderNumber ?? '',
    // The sale's own receipt page when the backend named its client id.
    receiptUrl:
      answer.clientUuid === null
        ? (answer.receiptUrl ?? '')
        : receiptRedirectUrl(answer.clientUuid),
    total: answer.amount ?? order?.amount ?? tillTotalCents / 100,
    tender,
    mpesaReceipt: mpesa ? answer.mpesaReceipt : null,
    mpesaConfirmed: mpesa,
  };
}

/** The order named by a checkout answer that did not settle at once; null when it names none. */
export function paymentOrderOf(answer: PaymentAnswer): PaymentOrder | null {
  if (answer.orderId === null) return null;
  return { orderId: answer.orderId, orderNumber: answer.orderNumber ?? '', amount: answer.amount };
}

/** The answer's `error`, else the error's own text, else `fallback`. */
export function requestFailureText(error: unknown, fallback: string): string {
  const own = error instanceof Error && error.message.trim() !== '' ? error.message : fallback;
  return apiErrorText(error, own);
}
