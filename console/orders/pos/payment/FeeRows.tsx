import { fmtMoney } from '../fmtMoney';
import './paymentPanes.css';

export interface FeeRowsProps {
  /** What the sale comes to before the fee, in cents. */
  netCents: number;
  /** "M-Pesa fee (1.5%)", "Card fee (2.9%)". */
  feeLabel: string;
  feeCents: number;
  totalCents: number;
}

/** Sale, fee and what the customer pays; nothing when no fee applies. */
export function FeeRows({ netCents, feeLabel, feeCents, totalCents }: FeeRowsProps) {
  if (feeCents <= 0) return null;
  return (
    <dl className="pay-pane__fees">
      <div className="pay-pane__fee-row">
        <dt>Sale</dt>
        <dd>{fmtMoney(netCents)}</dd>
      </div>
      <div className="pay-pane__fee-row">
        <dt>{feeLabel}</dt>
        <dd>{fmtMoney(feeCents)}</dd>
      </div>
      <div className="pay-pane__fee-row pay-pane__fee-row--total">
        <dt>Customer pays</dt>
        <dd>{fmtMoney(totalCents)}</dd>
      </div>
    </dl>
  );
}
