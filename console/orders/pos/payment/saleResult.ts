/** What a completed payment yields, whichever tender took it. */

export type Tender = 'cash' | 'mpesa' | 'card';

export interface SaleResult {
  /** Empty for sales the backend recorded directly. */
  clientUuid: string;
  orderId: string;
  orderNumber: string;
  /** May be empty. */
  receiptUrl: string;
  /** What the customer paid, in shillings. */
  total: number;
  tender: Tender;
  /** The M-Pesa confirmation code, when M-Pesa confirmed the payment. */
  mpesaReceipt: string | null;
  /** True when M-Pesa itself confirmed the payment (a prompt), not the cashier. */
  mpesaConfirmed: boolean;
}
