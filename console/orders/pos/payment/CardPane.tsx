import type { PosSaleRequest } from './posSaleBody';
import type { SaleResult } from './saleResult';
import type { SellerTenderSettings, TenderAmounts } from './tenderAmounts';

export interface CardPaneProps {
  request: PosSaleRequest;
  amounts: TenderAmounts;
  settings: SellerTenderSettings;
  kiosk: boolean;
  offline: boolean;
  onPaid: (result: SaleResult) => void;
  onLockChange: (locked: boolean) => void;
  /** "Cancel and pick another method". */
  onBack: () => void;
  /** "Set up payouts": the sheet closes and the payout settings open. */
  onSetUpPayouts: () => void;
}

/** A card payment by QR code through the backend's checkout page. */
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- the flow lands next
export function CardPane(_props: CardPaneProps) {
  return null;
}
