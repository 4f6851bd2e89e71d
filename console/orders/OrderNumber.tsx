import { TriangleAlert } from 'lucide-react';
import { cx } from '../ui';
import { isCancelled, orderDateText } from './orderDisplay';
import type { Order } from './orderRecord';

/** The order number, marked when flagged for review and struck through when cancelled. */
export function OrderNumber({ order }: { order: Order }) {
  return (
    <span className={cx('orders-number', isCancelled(order) && 'orders-struck')}>
      {order.flagged === true && (
        <TriangleAlert className="orders-flag" aria-label="Flagged for review" />
      )}
      {order.order_number}
    </span>
  );
}

export function OrderDate({ order }: { order: Order }) {
  return (
    <span className={cx('orders-date', isCancelled(order) && 'orders-struck')}>
      {orderDateText(order)}
    </span>
  );
}
