import { Mail, MessageCircle } from 'lucide-react';
import { Badge, IconButton, Spinner } from '../../ui';
import {
  contactOf,
  isRecoverySent,
  recoveryWhatsappUrl,
  type Checkout,
} from './abandonedCheckouts';

export interface RecoveryActionsProps {
  readonly checkout: Checkout;
  readonly sending: boolean;
  readonly onSend: (id: string) => void;
}

/** The recovery badge with the WhatsApp button (only with a phone) and the e-mail button. */
export function RecoveryActions({ checkout, sending, onSend }: RecoveryActionsProps) {
  const whatsapp = recoveryWhatsappUrl(checkout);
  const { name } = contactOf(checkout);
  return (
    // The buttons act here; a click on them must not also open the checkout.
    <span
      className="abandoned-recovery"
      onClick={(event) => {
        event.stopPropagation();
      }}
      onKeyDown={(event) => {
        event.stopPropagation();
      }}
    >
      {isRecoverySent(checkout) ? (
        <Badge tone="success" dot>
          Sent
        </Badge>
      ) : (
        <Badge tone="neutral" dot>
          Not sent
        </Badge>
      )}
      {whatsapp !== null && (
        <IconButton
          size="sm"
          variant="ghost"
          aria-label={`WhatsApp ${name}`}
          icon={<MessageCircle />}
          onClick={() => {
            window.open(whatsapp, '_blank', 'noopener,noreferrer');
          }}
        />
      )}
      <IconButton
        size="sm"
        variant="ghost"
        aria-label={`Send recovery email to ${name}`}
        icon={sending ? <Spinner size="sm" label="Sending" /> : <Mail />}
        disabled={sending}
        onClick={() => {
          onSend(checkout._id);
        }}
      />
    </span>
  );
}
