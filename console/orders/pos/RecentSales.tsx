import { Banknote, CreditCard, ReceiptText, RefreshCw, Smartphone } from 'lucide-react';
import { useDeferredValue, useMemo, useState } from 'react';
import { Badge, Button, Chip, EmptyState, IconButton, SearchField } from '../../ui';
import { toCents } from '../../core/money';
import { refreshNow } from '../../core/sync/engine';
import { useSyncedTable } from '../../core/tables/useSyncedTable';
import { customerName, NO_VALUE, unitCountText } from '../orderDisplay';
import { parseOrders, type Order } from '../orderRecord';
import { fmtMoney } from './fmtMoney';
import {
  formerSaleNumber,
  isUnsynced,
  olderCount,
  recentSales,
  RECENT_SALES_PAGE,
  SALE_FILTER_LABELS,
  SALE_FILTERS,
  saleCountText,
  saleNumber,
  salesByDay,
  saleTime,
  todaySummary,
  type SaleFilter,
} from './recentSales';
import { SaleDetail } from './SaleDetail';
import { useWideTill } from './useWideTill';
import './RecentSales.css';

const readOrders = (rows: readonly unknown[]) => parseOrders(rows).orders;

const TIME = new Intl.DateTimeFormat('en-KE', { hour: '2-digit', minute: '2-digit' });

function timeText(order: Order): string {
  const date = new Date(saleTime(order));
  return Number.isNaN(date.getTime()) ? '' : TIME.format(date);
}

function saleCustomerName(order: Order): string {
  const name = customerName(order);
  return name === NO_VALUE ? 'Walk-in customer' : name;
}

function MethodIcon({ order }: { order: Order }) {
  switch (order.payment?.method) {
    case 'mpesa':
      return <Smartphone aria-label="M-Pesa" />;
    case 'card':
      return <CreditCard aria-label="Card" />;
    default:
      return <Banknote aria-label="Cash" />;
  }
}

function SaleRow({ order, onOpen }: { order: Order; onOpen: () => void }) {
  return (
    <button type="button" className="pos-sale pos-sale--row" onClick={onOpen}>
      <span className="pos-sale__icon">
        <MethodIcon order={order} />
      </span>
      <span className="pos-sale__body">
        <span className="pos-sale__number">
          {saleNumber(order)}
          {formerSaleNumber(order) !== null && (
            <span className="pos-sale__former">{formerSaleNumber(order)}</span>
          )}
          {isUnsynced(order) && <Badge tone="warning">Syncing</Badge>}
        </span>
        <span className="pos-sale__detail">
          {timeText(order)} · {unitCountText(order)} · {saleCustomerName(order)}
        </span>
      </span>
      <span className="pos-sale__end">
        <span className="pos-sale__total">{fmtMoney(toCents(order.total))}</span>
        <span className="pos-sale__etims">
          {order.etims_sync_status === 'synced' ? 'eTIMS ✓' : 'eTIMS pending'}
        </span>
      </span>
    </button>
  );
}

/** The Orders tab: the recent sales from the local orders table, by day. */
export function RecentSales() {
  const orders = useSyncedTable('orders', readOrders);
  const wide = useWideTill();
  const [filter, setFilter] = useState<SaleFilter>('all');
  const [search, setSearch] = useState('');
  const [shownCount, setShownCount] = useState(RECENT_SALES_PAGE);
  const [openId, setOpenId] = useState<string | null>(null);
  const deferred = useDeferredValue(search);
  const now = useMemo(() => new Date(), []);
  const matching = useMemo(
    () => recentSales(orders, filter, deferred, now),
    [orders, filter, deferred, now],
  );
  const summary = useMemo(() => todaySummary(orders, now), [orders, now]);
  const unsynced = useMemo(() => orders.filter(isUnsynced).length, [orders]);
  const days = useMemo(
    () => salesByDay(matching.slice(0, shownCount), now),
    [matching, shownCount, now],
  );
  const older = olderCount(matching.length, shownCount);
  // Looked up in the live table, so the sheet follows the sale as it syncs.
  const opened = openId === null ? null : (orders.find((order) => order._id === openId) ?? null);

  const emptyTitle =
    search.trim() !== ''
      ? 'No orders match your search'
      : filter !== 'all'
        ? `No orders in ${SALE_FILTER_LABELS[filter]}`
        : 'No sales yet';

  return (
    <div className="pos-tab-page pos-orders">
      <dl className="pos-summary">
        <div className="pos-summary__figure">
          <dt>Sales today</dt>
          <dd>{summary.count}</dd>
        </div>
        <div className="pos-summary__figure">
          <dt>Revenue</dt>
          <dd>{fmtMoney(summary.revenueCents)}</dd>
        </div>
        <div className="pos-summary__figure">
          <dt>Avg ticket</dt>
          <dd>{fmtMoney(summary.averageCents)}</dd>
        </div>
      </dl>
      <div className="pos-toolbar">
        <SearchField
          className="pos-toolbar__search"
          label="Search order # or customer"
          size="till"
          value={search}
          onChange={(value) => {
            setSearch(value);
            setShownCount(RECENT_SALES_PAGE);
          }}
        />
        <IconButton
          size="till"
          variant="secondary"
          aria-label="Refresh"
          icon={<RefreshCw />}
          onClick={() => void refreshNow()}
        />
      </div>
      <div className="pos-chips" role="group" aria-label="Filter sales">
        {SALE_FILTERS.map((entry) => (
          <Chip
            key={entry}
            selected={filter === entry}
            {...(entry === 'unsynced' ? { count: unsynced } : {})}
            onSelectedChange={() => {
              setFilter(entry);
              setShownCount(RECENT_SALES_PAGE);
            }}
          >
            {SALE_FILTER_LABELS[entry]}
          </Chip>
        ))}
      </div>
      {days.length === 0 ? (
        <EmptyState size="compact" icon={<ReceiptText />} title={emptyTitle} />
      ) : (
        <div className="pos-days" role="region" aria-label="Recent sales">
          {days.map((day) => (
            <section key={day.key} className="pos-day" aria-label={day.heading}>
              <h2 className="pos-day__heading">
                <span>{day.heading}</span>
                <span className="pos-day__count">{saleCountText(day.orders.length)}</span>
              </h2>
              <ul className="pos-day__sales">
                {day.orders.map((order) => (
                  <li key={order._id}>
                    <SaleRow
                      order={order}
                      onOpen={() => {
                        setOpenId(order._id);
                      }}
                    />
                  </li>
                ))}
              </ul>
            </section>
          ))}
          {older > 0 && (
            <Button
              size="lg"
              className="pos-days__more"
              onClick={() => {
                setShownCount((count) => count + RECENT_SALES_PAGE);
              }}
            >
              {`Load ${older} older`}
            </Button>
          )}
        </div>
      )}
      <SaleDetail
        order={opened}
        wide={wide}
        now={now}
        onClose={() => {
          setOpenId(null);
        }}
      />
    </div>
  );
}
