import { Archive, ArchiveRestore, RefreshCw, SearchX } from 'lucide-react';
import { useEffect, useMemo, useState, type UIEvent } from 'react';
import { useNavigate } from 'react-router';
import { RequireScreen } from '../core/frame/AccessNotice';
import { useLayoutClass } from '../core/frame/useLayoutClass';
import { formatPrice } from '../core/money';
import { useNow } from '../core/notifications/useNow';
import { useSeller } from '../core/session/authStore';
import {
  Badge,
  Button,
  ConfirmDialog,
  Dialog,
  EmptyState,
  IconButton,
  List,
  PageHeader,
  SearchField,
  Spinner,
} from '../ui';
import {
  archivedAt,
  archivedCustomerName,
  archivedItemsSummary,
  customerEmail,
  initials,
  relativeDate,
  searchArchived,
  statusTone,
} from './archivedOrders';
import {
  loadArchivedOrders,
  loadMoreArchivedOrders,
  refreshArchivedOrders,
  resetArchivedOrders,
  unarchiveOrder,
  useArchivedOrdersStore,
} from './archivedOrdersStore';
import { unitCountText } from './orderDisplay';
import type { Order } from './orderRecord';
import './ArchivedOrdersScreen.css';

const LOAD_MORE_MARGIN_PX = 300;
const ROW_HEIGHT = 76;
const CARD_HEIGHT = 168;
const CLOCK_TICK_MS = 60_000;

interface RowProps {
  readonly order: Order;
  readonly nowMs: number;
  readonly wide: boolean;
  readonly onUnarchive: (order: Order) => void;
  readonly onView: (order: Order) => void;
}

function ArchivedRow({ order, nowMs, wide, onUnarchive, onView }: RowProps) {
  const name = archivedCustomerName(order);
  const email = customerEmail(order);
  const main = (
    <>
      <span className="archived-row__avatar" aria-hidden="true">
        {initials(name)}
      </span>
      <span className="archived-row__who archived-row__order">
        <span className="archived-row__number">{order.order_number}</span>
        <span className="archived-row__muted">{`Archived ${relativeDate(archivedAt(order), nowMs)}`}</span>
      </span>
      <span className="archived-row__who archived-row__customer">
        <span className="archived-row__ellipsis">{name}</span>
        <span className="archived-row__muted archived-row__ellipsis">{email}</span>
      </span>
      <span className="archived-row__items archived-row__ellipsis">
        {archivedItemsSummary(order)}
      </span>
      {order.status !== undefined && order.status !== '' ? (
        <Badge className="archived-row__status" tone={statusTone(order.status)}>
          {order.status}
        </Badge>
      ) : (
        <span className="archived-row__status" />
      )}
      <span className="archived-row__total">
        <span className="archived-row__amount">
          {formatPrice(order.total, order.currency ?? 'KES')}
        </span>
        <span className="archived-row__muted">{unitCountText(order)}</span>
      </span>
    </>
  );
  if (wide) {
    return (
      <div className="archived-row">
        {main}
        <span
          onClick={(event) => {
            event.stopPropagation();
          }}
        >
          <IconButton
            aria-label={`Unarchive ${order.order_number}`}
            icon={<ArchiveRestore />}
            onClick={() => {
              onUnarchive(order);
            }}
          />
        </span>
      </div>
    );
  }
  return (
    <div className="archived-card">
      <div className="archived-row">{main}</div>
      <div
        className="archived-card__actions"
        onClick={(event) => {
          event.stopPropagation();
        }}
      >
        <Button
          size="sm"
          onClick={() => {
            onView(order);
          }}
        >
          View
        </Button>
        <Button
          size="sm"
          icon={<ArchiveRestore />}
          onClick={() => {
            onUnarchive(order);
          }}
        >
          Unarchive
        </Button>
      </div>
    </div>
  );
}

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
  const [failed, setFailed] = useState(false);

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
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const element = event.target as HTMLElement;
    if (element.scrollHeight - element.scrollTop - element.clientHeight < LOAD_MORE_MARGIN_PX) {
      loadMoreArchivedOrders();
    }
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
      <div className="archived-scroll-watch" onScrollCapture={onScroll}>
        <List
          label="Archived orders"
          className="archived-list"
          items={shown}
          getKey={(order) => order._id}
          itemHeight={wide ? ROW_HEIGHT : CARD_HEIGHT}
          onItemActivate={openOrder}
          renderItem={(order) => (
            <ArchivedRow
              order={order}
              nowMs={nowMs}
              wide={wide}
              onUnarchive={setAsking}
              onView={openOrder}
            />
          )}
          empty={
            <EmptyState
              size="compact"
              icon={<SearchX />}
              title="No matches"
              text={`Nothing matched “${search.trim()}”. Try a different order number, customer, or product.`}
            />
          }
        />
        {loadingMore && (
          <div className="archived-state">
            <Spinner size="sm" label="Loading more orders" />
          </div>
        )}
      </div>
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

      <ConfirmDialog
        open={asking !== null}
        onOpenChange={(open) => {
          if (!open) setAsking(null);
        }}
        title="Unarchive order?"
        message={`${asking?.order_number ?? ''} will return to your active orders list.`}
        confirmLabel="Unarchive"
        onConfirm={() => {
          const order = asking;
          if (order === null) return;
          void unarchiveOrder(order).then((done) => {
            if (!done) setFailed(true);
          });
        }}
      />
      <Dialog
        open={failed}
        onOpenChange={setFailed}
        title="Error"
        description="Could not unarchive. Try again."
        size="sm"
        role="alertdialog"
        footer={
          <Button
            variant="primary"
            onClick={() => {
              setFailed(false);
            }}
          >
            OK
          </Button>
        }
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
