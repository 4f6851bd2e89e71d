import {
  ArrowDownWideNarrow,
  ArrowUpNarrowWide,
  Columns3,
  Ellipsis,
  Plus,
  ReceiptText,
  RefreshCw,
  WifiOff,
} from 'lucide-react';
import { useCallback, useEffect, useMemo, useState, type UIEvent } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useLayoutClass } from '../core/frame/useLayoutClass';
import { now } from '../core/platform/clock';
import {
  Button,
  Checkbox,
  Chip,
  Drawer,
  EmptyState,
  IconButton,
  Menu,
  MenuItem,
  PageHeader,
  SearchField,
  Select,
  Spinner,
} from '../ui';
import { ColumnsPanel } from './ColumnsPanel';
import { CsvExportMenu } from './CsvExportMenu';
import { NoticeDialog, type Notice } from './NoticeDialog';
import { OfflineSalesBanner } from './OfflineSalesBanner';
import { OrderCards } from './OrderCards';
import { OrderMetricsStrip } from './OrderMetricsStrip';
import { OrderTable } from './OrderTable';
import { saveFile } from '../core/platform/saveFile';
import { CSV_MEDIA_TYPE, exportFileName, ordersCsv } from './orderExport';
import {
  DATE_RANGES,
  ORDER_FILTERS,
  bucketLabel,
  emptyListText,
  type DateRangeKey,
  type OrderFilterKey,
} from './orderListQuery';
import {
  clearSelection,
  hasMoreOrders,
  loadMoreOrders,
  loadOnFocus,
  loadOrders,
  moveOrderColumn,
  refreshOrders,
  resetOrderList,
  runBulkAction,
  setCriteria,
  setSort,
  toggleOrderColumn,
  toggleSelectAll,
  toggleSelected,
  useOrderListStore,
  type BulkAction,
} from './orderListStore';
import { orderMetrics } from './orderMetrics';
import type { Order } from './orderRecord';
import { SORT_FIELD_LABELS, nextSortField, reverseSort, sortOrders } from './orderSort';
import { SelectionBar } from './SelectionBar';
import './OrderListScreen.css';

const SEARCH_DEBOUNCE_MS = 300;
const LOAD_MORE_MARGIN_PX = 300;

const BULK_FAILURE: Readonly<Record<BulkAction, string>> = {
  cancel: 'Failed to cancel some orders.',
  archive: 'Failed to archive some orders.',
};

function nearEnd(event: UIEvent<HTMLElement>): boolean {
  const element = event.target as HTMLElement;
  return element.scrollHeight - element.scrollTop - element.clientHeight < LOAD_MORE_MARGIN_PX;
}

/** The Orders tab: the seller's inbox of orders, online or from the cached table. */
export function OrderListScreen() {
  const navigate = useNavigate();
  const wide = useLayoutClass() === 'desktop';
  const [params, setParams] = useSearchParams();
  const routeSearch = params.get('q') ?? '';
  const bucket = params.get('unpaid_bucket') ?? '';

  const orders = useOrderListStore((state) => state.orders);
  const total = useOrderListStore((state) => state.total);
  const criteria = useOrderListStore((state) => state.criteria);
  const sort = useOrderListStore((state) => state.sort);
  const selected = useOrderListStore((state) => state.selected);
  const columns = useOrderListStore((state) => state.columns);
  const loading = useOrderListStore((state) => state.loading);
  const loadingMore = useOrderListStore((state) => state.loadingMore);
  const refreshing = useOrderListStore((state) => state.refreshing);
  const loadError = useOrderListStore((state) => state.loadError);
  const hasMore = useOrderListStore(hasMoreOrders);

  const [searchText, setSearchText] = useState(routeSearch);
  // Another screen navigating here with a new `q` fills the box again.
  const [routeSearchSeen, setRouteSearchSeen] = useState(routeSearch);
  if (routeSearch !== routeSearchSeen) {
    setRouteSearchSeen(routeSearch);
    setSearchText(routeSearch);
  }
  const [notice, setNotice] = useState<Notice | null>(null);
  const [columnsOpen, setColumnsOpen] = useState(false);
  const [busyAction, setBusyAction] = useState<BulkAction | null>(null);

  // A fresh screen starts from the defaults with the route's search and bucket, and loads.
  useEffect(() => {
    resetOrderList({ search: routeSearch.trim(), bucket });
    void loadOnFocus();
    const onVisible = () => {
      if (document.visibilityState === 'visible') void loadOnFocus();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
    };
    // Only on creation: later route changes are followed by the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    setCriteria({ bucket });
  }, [bucket]);

  useEffect(() => {
    const timer = window.setTimeout(() => {
      setCriteria({ search: searchText.trim() });
    }, SEARCH_DEBOUNCE_MS);
    return () => {
      window.clearTimeout(timer);
    };
  }, [searchText]);

  const rows = useMemo(() => sortOrders(orders, sort), [orders, sort]);
  const metrics = useMemo(() => orderMetrics(orders, total), [orders, total]);
  const range = DATE_RANGES.find((entry) => entry.key === criteria.range) ?? DATE_RANGES[3];
  const emptyText = emptyListText(criteria);
  const selectedCount = selected.size;
  const allSelected = orders.length > 0 && orders.every((order) => selected.has(order._id));

  const openOrder = useCallback(
    (order: Order) => {
      void navigate(`/order/${encodeURIComponent(order._id)}`);
    },
    [navigate],
  );

  const chooseFilter = (filter: OrderFilterKey) => {
    if (bucket !== '') {
      const next = new URLSearchParams(params);
      next.delete('unpaid_bucket');
      setParams(next, { replace: true });
    }
    setCriteria({ filter, bucket: '' });
  };

  const runBulk = async (action: BulkAction) => {
    setBusyAction(action);
    try {
      const outcome = await runBulkAction(action);
      if (outcome === 'no-selection') {
        setNotice({ title: 'No selection', message: 'Select orders first.' });
      } else if (outcome === 'failed') {
        setNotice({ title: 'Error', message: BULK_FAILURE[action] });
      }
    } finally {
      setBusyAction(null);
    }
  };

  const exportCsv = () => {
    const chosen = selectedCount > 0 ? rows.filter((order) => selected.has(order._id)) : rows;
    if (chosen.length === 0) {
      setNotice({ title: 'No orders', message: 'There are no orders to export.' });
      return;
    }
    saveFile(ordersCsv(chosen), exportFileName(now()), CSV_MEDIA_TYPE);
  };

  const onScroll = (event: UIEvent<HTMLElement>) => {
    if (nearEnd(event)) loadMoreOrders();
  };

  const empty = (
    <EmptyState
      size="compact"
      icon={<ReceiptText />}
      title={emptyText.title}
      text={emptyText.text}
    />
  );

  const headerActions = (
    <>
      <IconButton
        aria-label="Refresh"
        icon={refreshing ? <Spinner size="sm" label="Refreshing" /> : <RefreshCw />}
        onClick={() => void refreshOrders()}
      />
      <CsvExportMenu onExport={exportCsv} />
      {wide && (
        <Menu
          align="end"
          trigger={
            <Button icon={<Ellipsis />} variant="secondary" loading={busyAction !== null}>
              More actions
            </Button>
          }
        >
          <MenuItem onSelect={() => void runBulk('archive')}>Archive selected orders</MenuItem>
          <MenuItem tone="danger" onSelect={() => void runBulk('cancel')}>
            Cancel selected orders
          </MenuItem>
        </Menu>
      )}
      <Button variant="primary" icon={<Plus />} onClick={() => void navigate('/create-order')}>
        Create order
      </Button>
    </>
  );

  let body;
  if (loadError && orders.length === 0) {
    body = (
      <div className="orders-state">
        <EmptyState
          icon={<WifiOff />}
          title="Unable to load orders"
          text="Check your connection and try again."
          action={
            <Button variant="primary" onClick={() => void loadOrders(1)}>
              Try again
            </Button>
          }
        />
      </div>
    );
  } else if (wide) {
    body = (
      <div className="orders-scroll-watch" onScrollCapture={onScroll}>
        <OrderTable
          orders={rows}
          columns={columns}
          selected={selected}
          loading={loading}
          empty={empty}
          onToggle={toggleSelected}
          onOpen={openOrder}
        />
      </div>
    );
  } else if (loading) {
    body = (
      <div className="orders-state">
        <Spinner label="Loading orders" />
      </div>
    );
  } else {
    body = (
      <div className="orders-scroll-watch" onScrollCapture={onScroll}>
        <OrderCards orders={rows} empty={empty} onOpen={openOrder} />
      </div>
    );
  }

  return (
    <div className="orders-screen">
      <PageHeader title="Orders" actions={headerActions} />
      <OfflineSalesBanner />

      <section className="orders-overview" aria-label="Order figures">
        <Select
          label="Date range"
          hideLabel
          className="orders-range"
          options={DATE_RANGES.map((entry) => ({ value: entry.key, label: entry.label }))}
          value={criteria.range}
          onChange={(value) => {
            setCriteria({ range: value as DateRangeKey });
          }}
        />
        <OrderMetricsStrip metrics={metrics} />
        <p className="orders-overview__note">{range.subtitle}</p>
      </section>

      <div className="orders-filters" role="group" aria-label="Filter orders">
        {bucket !== '' && (
          <Chip
            selected
            onSelectedChange={() => {
              chooseFilter('all');
            }}
          >
            {bucketLabel(bucket)}
          </Chip>
        )}
        {ORDER_FILTERS.map((entry) => (
          <Chip
            key={entry.key}
            selected={bucket === '' && criteria.filter === entry.key}
            onSelectedChange={() => {
              chooseFilter(entry.key);
            }}
          >
            {entry.label}
          </Chip>
        ))}
      </div>

      <div className="orders-controls">
        <SearchField
          label="Search orders"
          className="orders-search"
          value={searchText}
          onChange={setSearchText}
        />
        <div className="orders-controls__sort">
          <Button
            variant="ghost"
            size="sm"
            onClick={() => {
              setSort(nextSortField(sort));
            }}
          >
            {`Sort by: ${SORT_FIELD_LABELS[sort.field]}`}
          </Button>
          <IconButton
            size="sm"
            aria-label={sort.direction === 'desc' ? 'Descending' : 'Ascending'}
            icon={sort.direction === 'desc' ? <ArrowDownWideNarrow /> : <ArrowUpNarrowWide />}
            onClick={() => {
              setSort(reverseSort(sort));
            }}
          />
          {wide && (
            <Button
              variant="ghost"
              size="sm"
              icon={<Columns3 />}
              onClick={() => {
                setColumnsOpen(true);
              }}
            >
              Columns
            </Button>
          )}
        </div>
        {wide && (
          <div className="orders-selection">
            {selectedCount > 0 && (
              <SelectionBar
                text={selectedCount === 1 ? '1 order selected' : `${selectedCount} orders selected`}
                onDeselect={clearSelection}
              >
                <Button
                  variant="danger"
                  size="sm"
                  loading={busyAction === 'cancel'}
                  onClick={() => void runBulk('cancel')}
                >
                  Cancel
                </Button>
              </SelectionBar>
            )}
            <Checkbox
              label="Select all"
              checked={allSelected ? true : selectedCount > 0 ? 'indeterminate' : false}
              onCheckedChange={toggleSelectAll}
              disabled={orders.length === 0}
            />
          </div>
        )}
      </div>

      {body}

      {!wide && hasMore && !loading && (
        <Button
          className="orders-load-more"
          variant="secondary"
          loading={loadingMore}
          onClick={loadMoreOrders}
        >
          Load more orders
        </Button>
      )}
      {wide && loadingMore && (
        <div className="orders-loading-more">
          <Spinner size="sm" label="Loading more orders" />
        </div>
      )}

      <Drawer
        open={columnsOpen}
        onOpenChange={setColumnsOpen}
        side="right"
        title="Columns"
        description="Show, hide and reorder the columns of the table."
      >
        <ColumnsPanel columns={columns} onToggle={toggleOrderColumn} onMove={moveOrderColumn} />
      </Drawer>

      <NoticeDialog
        notice={notice}
        onClose={() => {
          setNotice(null);
        }}
      />
    </div>
  );
}
