import { Package, ShoppingBag } from 'lucide-react';
import { useNavigate } from 'react-router';
import { Badge, Button, Card, EmptyState, Skeleton } from '../../ui';
import type { JsonObject } from '../json';
import { DASHBOARD_PATHS, orderPath } from './dashboardPaths';
import {
  formatShillings,
  orderDate,
  orderImage,
  orderNumber,
  orderTitle,
  orderTotal,
  statusLabel,
  statusTone,
} from './recentOrders';
import './RecentOrders.css';

const SKELETON_ROWS = 4;

function OrderRow({ order }: { order: JsonObject }) {
  const navigate = useNavigate();
  const id = typeof order._id === 'string' ? order._id : '';
  const image = orderImage(order);
  const status = statusLabel(order);
  const meta = [orderNumber(order), orderDate(order)].filter((part) => part !== '').join(' · ');
  return (
    <li>
      <button
        type="button"
        className="recent-order"
        disabled={id === ''}
        onClick={() => void navigate(orderPath(id))}
      >
        {image === null ? (
          <span className="recent-order__image recent-order__image--none" aria-hidden="true">
            <Package />
          </span>
        ) : (
          <img className="recent-order__image" src={image} alt="" loading="lazy" />
        )}
        <span className="recent-order__text">
          <span className="recent-order__title">{orderTitle(order)}</span>
          <span className="recent-order__meta">{meta}</span>
        </span>
        <span className="recent-order__end">
          <span className="recent-order__total">{formatShillings(orderTotal(order))}</span>
          {status !== '' && <Badge tone={statusTone(order)}>{status}</Badge>}
        </span>
      </button>
    </li>
  );
}

export function RecentOrders({
  orders,
  isLoading,
}: {
  orders: readonly JsonObject[];
  isLoading: boolean;
}) {
  const navigate = useNavigate();
  return (
    <Card
      className="recent-orders"
      title="Recent orders"
      padding="none"
      actions={
        <Button variant="ghost" size="sm" onClick={() => void navigate(DASHBOARD_PATHS.orders)}>
          View all
        </Button>
      }
    >
      {isLoading ? (
        <ul className="recent-orders__list" aria-hidden="true">
          {Array.from({ length: SKELETON_ROWS }, (_, row) => (
            <li key={row} className="recent-order recent-order--skeleton">
              <Skeleton shape="control" className="recent-order__image" />
              <span className="recent-order__text">
                <Skeleton width="half" />
                <Skeleton width="third" />
              </span>
            </li>
          ))}
        </ul>
      ) : orders.length === 0 ? (
        <EmptyState
          size="compact"
          icon={<ShoppingBag />}
          title="No orders yet"
          text="When customers place orders, they'll appear here"
        />
      ) : (
        <ul className="recent-orders__list">
          {orders.map((order, index) => (
            <OrderRow
              key={typeof order._id === 'string' ? order._id : `order-${index}`}
              order={order}
            />
          ))}
        </ul>
      )}
    </Card>
  );
}
