/** What the create-order screen says when an order is completed. */

export type Completion = 'paid' | 'invoice';

/**
 * The toast after a create. An invoice that could not be sent is said to be unsent, so
 * the seller knows to send it again from the order.
 */
export function completionToast(
  orderNumber: string,
  completion: Completion,
  invoiceFailure: string | null,
): string {
  if (completion === 'paid') return `Order ${orderNumber} created & marked as paid`;
  if (invoiceFailure !== null)
    return `Order ${orderNumber} created — invoice not sent: ${invoiceFailure}`;
  return `Order ${orderNumber} created — invoice sent`;
}

export const OFFLINE_CONFIRM_TEXT =
  "No connection - the sale could not reach the server.\n\nSave it offline? It will sync and get its KRA receipt automatically once you're back online.";

export const INVALID_PIN_TEXT =
  'Enter a valid KRA PIN for the business buyer (Business PINs start with P, e.g. P051234567X), or uncheck "This is a business purchase".';

export const B2B_OFFLINE_TEXT =
  'Business (B2B) sales with a KRA PIN need a live connection for eTIMS buyer validation. Reconnect and try again.';

export function offlineSavedToast(orderNumber: string): string {
  return `Sale ${orderNumber} saved offline - will sync & fiscalize when back online`;
}
