import type { PosSaleRequest } from './posSaleBody';
import type { SaleResult } from './saleResult';
import type { TenderAmounts } from './tenderAmounts';

export interface MpesaPromptPaneProps {
  request: PosSaleRequest;
  amounts: TenderAmounts;
  kiosk: boolean;
  /** The business PIN box is off, or holds a valid PIN. */
  canSend: boolean;
  /** Pre-fills the phone field when it is empty. */
  customerPhone: string;
  onPaid: (result: SaleResult) => void;
  /** The sheet may not be dismissed by a tap outside while this is true. */
  onLockChange: (locked: boolean) => void;
  /** "Back to payment methods". */
  onBack: () => void;
}

/** The M-Pesa prompt sent to the customer's phone through the backend. */
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- the flow lands next
export function MpesaPromptPane(_props: MpesaPromptPaneProps) {
  return null;
}
