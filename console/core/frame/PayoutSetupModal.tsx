import { Smartphone } from 'lucide-react';
import { useId } from 'react';
import { Button } from '../../ui';
import './PayoutSetupModal.css';

export interface PayoutSetupModalProps {
  onLater: () => void;
  onSetUp: () => void;
}

/**
 * Asks a seller without an M-Pesa payout number to add one. It floats over the screen
 * without blocking it: a sale at the till must never wait on this question.
 */
export function PayoutSetupModal({ onLater, onSetUp }: PayoutSetupModalProps) {
  const titleId = useId();
  const textId = useId();
  return (
    <section
      className="payout-prompt"
      role="dialog"
      aria-modal="false"
      aria-labelledby={titleId}
      aria-describedby={textId}
    >
      <div className="payout-prompt__head">
        <span className="payout-prompt__icon" aria-hidden="true">
          <Smartphone />
        </span>
        <div>
          <p className="payout-prompt__eyebrow">Action required</p>
          <h2 id={titleId} className="payout-prompt__title">
            Set up your M-Pesa payouts
          </h2>
        </div>
      </div>
      <p id={textId} className="payout-prompt__text">
        We need your M-Pesa number so we can send your sales directly to your phone via Safaricom.
        Without it, payouts can&apos;t be released to you.
      </p>
      <div className="payout-prompt__actions">
        <Button variant="ghost" onClick={onLater}>
          Later
        </Button>
        <Button variant="primary" onClick={onSetUp}>
          Set up now
        </Button>
      </div>
    </section>
  );
}
