/**
 * The order an M-Pesa prompt was last sent for, tied to the very cart it was sent for.
 * Picking another method and coming back, or closing the sheet and opening it again on
 * the same cart, sends the prompt again for that order instead of opening a second order
 * for one sale. Any change to the cart gives the till a new lines array, and any change
 * to the customer, discount, note or buyer PIN a new request body, and either one ends
 * the match: a retried order keeps the amount it was opened with.
 */
import type { CartLine } from '../cart';
import type { PaymentOrder } from './paidSale';
import { posSaleFields, type PosSaleRequest } from './posSaleBody';

interface Remembered {
  lines: readonly CartLine[];
  body: string;
  order: PaymentOrder;
}

let remembered: Remembered | null = null;

const bodyOf = (request: PosSaleRequest) => JSON.stringify(posSaleFields(request));

/** The order of the last prompt when it was sent for exactly this cart and sale. */
export function rememberedPromptOrder(request: PosSaleRequest): PaymentOrder | null {
  if (remembered?.lines !== request.lines) return null;
  return remembered.body === bodyOf(request) ? remembered.order : null;
}

export function rememberPromptOrder(request: PosSaleRequest, order: PaymentOrder): void {
  remembered = { lines: request.lines, body: bodyOf(request), order };
}

/** The prompt's sale is complete: nothing is left to send again. */
export function forgetPromptOrder(): void {
  remembered = null;
}
