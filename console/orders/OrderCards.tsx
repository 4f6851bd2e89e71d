import type { ReactNode } from 'react';
import { List } from '../ui';
import { formatPrice } from '../core/money';
import { EtimsBadge, FulfillmentBadge, PaymentBadge } from './OrderBadges';
import { OrderDate, OrderNumber } from './OrderNumber';
import { customerName, itemsSummary, unitCountText } from './orderDisplay';
import type { Order } from './orderRecord';

const CARD_HEIGHT = 120;

function OrderCard({ order }: { order: Order }) {
  return (
    <div className="orders-card">
      <div className="orders-card__line">
        <OrderNumber order={order} />
        <span className="orders-amount">{formatPrice(order.total, order.currency ?? 'KES')}</span>
      </div>
      <div className="orders-card__line orders-card__line--muted">
        <OrderDate order={order} />
        <span>{unitCountText(order)}</span>
      </div>
      <div className="orders-card__line orders-card__line--muted">
        <span className="orders-ellipsis">{itemsSummary(order)}</span>
        <span className="orders-ellipsis orders-card__customer">{customerName(order)}</span>
      </div>
      <div className="orders-card__badges">
        <PaymentBadge order={order} />
        <FulfillmentBadge order={order} />
        <EtimsBadge order={order} placeholder={false} />
      </div>
    </div>
  );
}

export interface OrderCardsProps {
  readonly orders: readonly Order[];
  readonly empty: ReactNode;
  readonly onOpen: (order: Order) => void;
}

/** The narrow layout: one card per order, virtualised like the table. */
export function OrderCards({ orders, empty, onOpen }: OrderCardsProps) {
  return (
    <List
      label="Orders"
      className="orders-cards"
      items={orders}
      getKey={(order) => order._id}
      renderItem={(order) => <OrderCard order={order} />}
      itemHeight={CARD_HEIGHT}
      onItemActivate={onOpen}
      empty={empty}
    />
  );
}
