import { ChevronLeft, ChevronRight, Inbox, SearchX } from 'lucide-react';
import { useMemo } from 'react';
import {
  Badge,
  Button,
  Card,
  Checkbox,
  Chip,
  EmptyState,
  IconButton,
  SearchField,
  Spinner,
} from '../../ui';
import {
  FULFILMENT_FILTERS,
  customerName,
  filterOrders,
  fulfilmentPill,
  orderReference,
  pageCount,
  pageOfOrders,
  rowDate,
  noMatchingOrdersText,
  selectionCount,
  visibleAction,
} from './orderList';
import { useOrderPrinterStore } from './orderPrinterStore';

/** The orders to print: search, filter, pages of ten and the selection. */
export function OrdersPanel() {
  const orders = useOrderPrinterStore((state) => state.orders);
  const isLoading = useOrderPrinterStore((state) => state.isLoading);
  const selected = useOrderPrinterStore((state) => state.selected);
  const search = useOrderPrinterStore((state) => state.search);
  const filter = useOrderPrinterStore((state) => state.filter);
  const requestedPage = useOrderPrinterStore((state) => state.page);
  const { setSearch, setFilter, setPage, toggle, toggleAllVisible } =
    useOrderPrinterStore.getState();

  const filtered = useMemo(() => filterOrders(orders, filter, search), [orders, filter, search]);
  const { page, rows } = pageOfOrders(filtered, requestedPage);
  const pages = pageCount(filtered.length);
  const chosen = new Set(selected);
  const action = visibleAction(selected, rows);

  let body;
  if (orders.length === 0) {
    body = isLoading ? (
      <div className="k-screen-state">
        <Spinner size="sm" label="Loading orders…" />
        <span>Loading orders…</span>
      </div>
    ) : (
      <EmptyState size="compact" icon={<Inbox />} title="No orders yet" />
    );
  } else if (filtered.length === 0) {
    body = (
      <EmptyState size="compact" icon={<SearchX />} title={noMatchingOrdersText(filter, search)} />
    );
  } else {
    body = (
      <ul className="order-printer__rows" aria-label="Orders">
        {rows.map((order) => {
          const reference = orderReference(order);
          const pill = fulfilmentPill(order);
          return (
            <li key={order._id} className="order-printer__row">
              <Checkbox
                className="order-printer__check"
                label={
                  <span className="order-printer__row-text">
                    <span className="order-printer__ref">{reference}</span>
                    <span className="order-printer__date">{rowDate(order.created_at)}</span>
                    <span className="order-printer__customer">{customerName(order)}</span>
                  </span>
                }
                checked={chosen.has(order._id)}
                onCheckedChange={(ticked) => {
                  toggle(order._id, ticked);
                }}
              />
              {pill !== null && (
                <Badge tone={pill === 'Fulfilled' ? 'success' : 'warning'}>{pill}</Badge>
              )}
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <Card
      className="order-printer__orders"
      title={
        <>
          Orders{' '}
          <span className="order-printer__count">
            {selectionCount(selected.length, orders.length)}
          </span>
        </>
      }
      actions={
        rows.length > 0 ? (
          <Button variant="ghost" size="sm" disabled={action === 'none'} onClick={toggleAllVisible}>
            {action === 'deselect' ? 'Deselect all visible' : 'Select all visible'}
          </Button>
        ) : undefined
      }
    >
      <div className="order-printer__tools">
        <SearchField
          label="Search by order # or customer"
          placeholder="Search by order # or customer"
          value={search}
          onChange={setSearch}
        />
        <div className="order-printer__filters" role="group" aria-label="Fulfilment">
          {FULFILMENT_FILTERS.map((entry) => (
            <Chip
              key={entry.key}
              selected={filter === entry.key}
              onSelectedChange={() => {
                setFilter(entry.key);
              }}
            >
              {entry.label}
            </Chip>
          ))}
        </div>
      </div>
      {body}
      {pages > 1 && (
        <nav className="order-printer__pager" aria-label="Order pages">
          <IconButton
            aria-label="Previous page"
            icon={<ChevronLeft />}
            variant="secondary"
            size="sm"
            disabled={page <= 1}
            onClick={() => {
              setPage(page - 1);
            }}
          />
          <span className="order-printer__page">
            {page} / {pages}
          </span>
          <IconButton
            aria-label="Next page"
            icon={<ChevronRight />}
            variant="secondary"
            size="sm"
            disabled={page >= pages}
            onClick={() => {
              setPage(page + 1);
            }}
          />
        </nav>
      )}
    </Card>
  );
}
