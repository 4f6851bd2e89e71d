/**
 * How a payment method reads on paper. Orders store the method as the checkout or the
 * till wrote it ("mpesa", "M-PESA", "cash_on_delivery"); every receipt and document
 * prints it through this one table so that a customer never sees an internal word.
 */

/** Display names by the method's letters and digits in lower case. */
const METHOD_NAMES: Readonly<Record<string, string>> = {
  mpesa: 'M-Pesa',
  cash: 'Cash',
  card: 'Card',
  cod: 'Cash on delivery',
  cashondelivery: 'Cash on delivery',
  banktransfer: 'Bank transfer',
  bank: 'Bank transfer',
  whatsapp: 'WhatsApp',
  giftcard: 'Gift card',
  storecredit: 'Store credit',
};

/** The method's letters and digits in lower case: "M-PESA" and "m_pesa" read alike. */
export function paymentMethodKey(method: string): string {
  return method.toLowerCase().replace(/[^a-z0-9]/g, '');
}

/**
 * The method's display name; empty for no method. A method the table does not know
 * prints as written, underscores as spaces and its first letter in capital, rather than
 * as "Other": on a customer's paper the seller's own word says more.
 */
export function paymentMethodName(method: unknown): string {
  if (typeof method !== 'string') return '';
  const written = method.trim();
  if (written === '') return '';
  const known = METHOD_NAMES[paymentMethodKey(written)];
  if (known !== undefined) return known;
  const spaced = written.replace(/_+/g, ' ').replace(/\s+/g, ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/** What the payment's status lets a document say about the method. */
export type PaymentWording = 'paid_via' | 'refunded_via' | 'to_pay_via';

/**
 * "Paid via" only for a paid order: a delivery note for an order still to be paid must
 * not tell the rider it is settled. A refund says so; anything else is still to pay.
 */
export function paymentWording(status: unknown): PaymentWording {
  const lower = typeof status === 'string' ? status.trim().toLowerCase() : '';
  if (lower === 'paid') return 'paid_via';
  if (lower.includes('refund')) return 'refunded_via';
  return 'to_pay_via';
}
