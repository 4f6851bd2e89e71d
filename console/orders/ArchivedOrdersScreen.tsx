import { Archive, ArchiveRestore, RefreshCw } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { RequireScreen } from '../core/frame/AccessNotice';
import { useLayoutClass } from '../core/frame/useLayoutClass';
import { formatPrice } from '../core/money';
import { useNow } from '../core/notifications/useNow';
import { useSeller } from '../core/session/authStore';
import { Badge, Button, EmptyState, IconButton, PageHeader, SearchField, Spinner } from '../ui';
import { archivedAt, relativeDate, searchArchived, statusTone } from './archivedOrders';
import {
  loadArchivedOrders,
  loadMoreArchivedOrders,
  refreshArchivedOrders,
  resetArchivedOrders,
  unarchiveOrder,
  useArchivedOrdersStore,
} from './archivedOrdersStore';
import { OrderActionConfirm } from './OrderActionConfirm';
import type { Order } from './orderRecord';
import { OrderSummaryList } from './OrderSummaryList';
import './ArchivedOrdersScreen.css';

const CLOCK_TICK_MS = 60_000;
const UNARCHIVE_FAILED = { title: 'Error', message: 'Could not unarchive. Try again.' };

/** Orders the seller archived, with a local search and unarchiving. */
function ArchivedOrders() {
  const navigate = useNavigate();
  const wide = useLayoutClass() === 'desktop';
  const nowMs = useNow(CLOCK_TICK_MS);
  const sellerCurrency = useSeller()?.currency;
  const orders = useArchivedOrdersStore((state) => state.orders);
  const total = useArchivedOrdersStore((state) => state.total);
  const loading = useArchivedOrdersStore((state) => state.loading);
  const loadingMore = useArchivedOrdersStore((state) => state.loadingMore);
  const refreshing = useArchivedOrdersStore((state) => state.refreshing);
  const [search, setSearch] = useState('');
  const [asking, setAsking] = useState<Order | null>(null);

  useEffect(() => {
    resetArchivedOrders();
    void loadArchivedOrders(1);
  }, []);

  const shown = useMemo(() => searchArchived(orders, search), [orders, search]);
  const currency =
    typeof sellerCurrency === 'string' && sellerCurrency !== '' ? sellerCurrency : 'KES';
  const totalValue = orders.reduce((sum, order) => sum + order.total, 0);
  const openOrder = (order: Order) => {
    void navigate(`/order/${encodeURIComponent(order._id)}`);
  };

  let body;
  if (loading) {
    body = (
      <div className="archived-state">
        <Spinner size="sm" label="Loading archived orders" />
      </div>
    );
  } else if (orders.length === 0) {
    body = (
      <EmptyState
        icon={<Archive />}
        title="No archived orders"
        text="Orders you archive will appear here. Archiving keeps your active list tidy without deleting the record - you can unarchive at any time."
        action={
          <Button variant="primary" onClick={() => void navigate('/orders')}>
            Go to orders
          </Button>
        }
      />
    );
  } else {
    body = (
      <OrderSummaryList
        label="Archived orders"
        className="archived-list"
        orders={shown}
        wide={wide}
        search={search}
        onOpen={openOrder}
        onNearEnd={loadMoreArchivedOrders}
        when={(order) => `Archived ${relativeDate(archivedAt(order), nowMs)}`}
        status={(order) =>
          order.status !== undefined && order.status !== ''
            ? { label: order.status, tone: statusTone(order.status) }
            : null
        }
        action={(order) => (
          <IconButton
            aria-label={`Unarchive ${order.order_number}`}
            icon={<ArchiveRestore />}
            onClick={() => {
              setAsking(order);
            }}
          />
        )}
        cardActions={(order) => (
          <>
            <Button
              size="sm"
              onClick={() => {
                openOrder(order);
              }}
            >
              View
            </Button>
            <Button
              size="sm"
              icon={<ArchiveRestore />}
              onClick={() => {
                setAsking(order);
              }}
            >
              Unarchive
            </Button>
          </>
        )}
        footer={
          loadingMore && (
            <div className="archived-state">
              <Spinner size="sm" label="Loading more orders" />
            </div>
          )
        }
      />
    );
  }

  return (
    <div className="archived-screen">
      <PageHeader
        title="Archived orders"
        meta={total > 0 ? <Badge tone="neutral">{total.toLocaleString('en-KE')}</Badge> : undefined}
        actions={
          <IconButton
            aria-label="Refresh"
            icon={refreshing ? <Spinner size="sm" label="Refreshing" /> : <RefreshCw />}
            onClick={() => void refreshArchivedOrders()}
          />
        }
      />
      {wide && orders.length > 0 && (
        <dl className="archived-figures">
          <div className="archived-figures__figure">
            <dt>Archived</dt>
            <dd>{total.toLocaleString('en-KE')}</dd>
          </div>
          <div className="archived-figures__figure">
            <dt>Total value</dt>
            <dd>{formatPrice(totalValue, currency)}</dd>
          </div>
          <div className="archived-figures__figure">
            <dt>Last archived</dt>
            <dd>
              {relativeDate(orders[0] === undefined ? undefined : archivedAt(orders[0]), nowMs)}
            </dd>
          </div>
        </dl>
      )}
      {orders.length > 0 && (
        <SearchField
          label="Search archived orders"
          className="archived-search"
          value={search}
          onChange={setSearch}
        />
      )}
      {body}

      <OrderActionConfirm
        order={asking}
        onClose={() => {
          setAsking(null);
        }}
        title="Unarchive order?"
        message={(number) => `${number} will return to your active orders list.`}
        confirmLabel="Unarchive"
        run={unarchiveOrder}
        failure={UNARCHIVE_FAILED}
      />
    </div>
  );
}

/** Archived orders, for members who may work with orders. */
export function ArchivedOrdersScreen() {
  return (
    <RequireScreen title="Archived orders">
      <ArchivedOrders />
    </RequireScreen>
  );
}
