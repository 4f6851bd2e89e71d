import { SearchX } from 'lucide-react';
import type { ReactNode, UIEvent } from 'react';
import { formatPrice } from '../core/money';
import { Badge, EmptyState, List, type Tone } from '../ui';
import {
  archivedCustomerName,
  archivedItemsSummary,
  customerEmail,
  initials,
} from './archivedOrders';
import { unitCountText } from './orderDisplay';
import type { Order } from './orderRecord';
import './OrderSummaryList.css';

const LOAD_MORE_MARGIN_PX = 300;
const ROW_HEIGHT = 76;
const CARD_HEIGHT = 168;

export interface OrderSummaryStatus {
  readonly label: string;
  readonly tone: Tone;
}

export interface OrderSummaryListProps {
  /** The list's accessible name. */
  readonly label: string;
  readonly className?: string;
  /** The rows the search leaves. */
  readonly orders: readonly Order[];
  readonly wide: boolean;
  /** The search text, named when nothing matches it. */
  readonly search: string;
  readonly onOpen: (order: Order) => void;
  /** Asked for the next page when the rows are scrolled near their end. */
  readonly onNearEnd: () => void;
  /** The muted line under the order number: when it was saved, archived… */
  readonly when: (order: Order) => string;
  /** The badge in the status column; none leaves the column empty. */
  readonly status: (order: Order) => OrderSummaryStatus | null;
  /** The row's own button on a wide screen. */
  readonly action: (order: Order) => ReactNode;
  /** The buttons under a narrow card. */
  readonly cardActions: (order: Order) => ReactNode;
  /** Shown under the rows while the next page loads. */
  readonly footer?: ReactNode;
}

/** A stopped click: a row's buttons act on their own and must not also open the order. */
function stop(event: UIEvent) {
  event.stopPropagation();
}

function SummaryRow({
  order,
  wide,
  when,
  status,
  action,
  cardActions,
}: Pick<OrderSummaryListProps, 'wide' | 'when' | 'status' | 'action' | 'cardActions'> & {
  readonly order: Order;
}) {
  const name = archivedCustomerName(order);
  const badge = status(order);
  const main = (
    <>
      <span className="order-summary__avatar" aria-hidden="true">
        {initials(name)}
      </span>
      <span className="order-summary__stack order-summary__order">
        <span className="order-summary__number">{order.order_number}</span>
        <span className="order-summary__muted">{when(order)}</span>
      </span>
      <span className="order-summary__stack order-summary__customer">
        <span className="order-summary__ellipsis">{name}</span>
        <span className="order-summary__muted order-summary__ellipsis">{customerEmail(order)}</span>
      </span>
      <span className="order-summary__items order-summary__ellipsis">
        {archivedItemsSummary(order)}
      </span>
      {badge === null ? (
        <span className="order-summary__status" />
      ) : (
        <Badge className="order-summary__status" tone={badge.tone}>
          {badge.label}
        </Badge>
      )}
      <span className="order-summary__stack order-summary__total">
        <span className="order-summary__amount">
          {formatPrice(order.total, order.currency ?? 'KES')}
        </span>
        <span className="order-summary__muted">{unitCountText(order)}</span>
      </span>
    </>
  );
  if (wide) {
    return (
      <div className="order-summary">
        {main}
        <span onClick={stop}>{action(order)}</span>
      </div>
    );
  }
  return (
    <div className="order-summary-card">
      <div className="order-summary">{main}</div>
      <div className="order-summary-card__actions" onClick={stop}>
        {cardActions(order)}
      </div>
    </div>
  );
}

/**
 * Orders kept aside from the main list (drafts, archived orders): a row each on a wide
 * screen, a card with its buttons on a narrow one, the next page read as the rows near
 * their end.
 */
export function OrderSummaryList({
  label,
  className,
  orders,
  wide,
  search,
  onOpen,
  onNearEnd,
  footer,
  ...row
}: OrderSummaryListProps) {
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const element = event.target as HTMLElement;
    if (element.scrollHeight - element.scrollTop - element.clientHeight < LOAD_MORE_MARGIN_PX) {
      onNearEnd();
    }
  };
  return (
    <div onScrollCapture={onScroll}>
      <List
        label={label}
        className={className}
        items={orders}
        getKey={(order) => order._id}
        itemHeight={wide ? ROW_HEIGHT : CARD_HEIGHT}
        onItemActivate={onOpen}
        renderItem={(order) => <SummaryRow order={order} wide={wide} {...row} />}
        empty={
          <EmptyState
            size="compact"
            icon={<SearchX />}
            title="No matches"
            text={`Nothing matched “${search.trim()}”. Try a different order number, customer, or product.`}
          />
        }
      />
      {footer}
    </div>
  );
}
