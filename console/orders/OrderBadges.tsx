import { Badge } from '../ui';
import { NO_VALUE, etimsBadge, fulfillmentBadge, paymentBadge } from './orderDisplay';
import type { Order } from './orderRecord';

export function PaymentBadge({ order }: { order: Order }) {
  const badge = paymentBadge(order);
  return (
    <Badge tone={badge.tone} dot>
      {badge.label}
    </Badge>
  );
}

export function FulfillmentBadge({ order }: { order: Order }) {
  const badge = fulfillmentBadge(order);
  return (
    <Badge tone={badge.tone} dot>
      {badge.label}
    </Badge>
  );
}

/** The tax receipt's state; "—" in the table (or nothing on a card) while it has none. */
export function EtimsBadge({ order, placeholder = true }: { order: Order; placeholder?: boolean }) {
  const badge = etimsBadge(order);
  if (badge === null) return placeholder ? <span className="orders-muted">{NO_VALUE}</span> : null;
  return <Badge tone={badge.tone}>{badge.label}</Badge>;
}
