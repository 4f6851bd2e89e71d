import { RefreshCw, ShoppingCart } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, type UIEvent } from 'react';
import { useNavigate } from 'react-router';
import { CSV_MEDIA_TYPE } from '../../core/csv/csvText';
import { useLayoutClass } from '../../core/frame/useLayoutClass';
import { now } from '../../core/platform/clock';
import {
  Button,
  Chip,
  EmptyState,
  IconButton,
  PageHeader,
  ScreenPage,
  SearchField,
  Spinner,
} from '../../ui';
import { saveFile } from '../../core/platform/saveFile';
import { CsvExportMenu } from '../CsvExportMenu';
import { SelectionBar } from '../SelectionBar';
import {
  RECOVERY_FILTERS,
  checkoutFigures,
  checkoutsCsv,
  checkoutsCsvName,
  countText,
  exportRows,
  visibleCheckouts,
  type Checkout,
} from './abandonedCheckouts';
import {
  clearCheckoutSelection,
  hasMoreCheckouts,
  loadCheckouts,
  loadMoreCheckouts,
  refreshCheckouts,
  resetAbandonedCheckouts,
  sendRecovery,
  sendRecoveryToSelected,
  setCheckoutSearch,
  setRecoveryFilter,
  sortCheckoutsBy,
  toggleAllShown,
  toggleCheckoutSelected,
  useAbandonedCheckoutsStore,
} from './abandonedCheckoutsStore';
import { AbandonedCheckoutCards } from './AbandonedCheckoutCards';
import { AbandonedCheckoutTable } from './AbandonedCheckoutTable';
import './AbandonedCheckoutsScreen.css';

const LOAD_MORE_MARGIN_PX = 200;

function nearEnd(element: HTMLElement): boolean {
  return element.scrollHeight - element.scrollTop - element.clientHeight < LOAD_MORE_MARGIN_PX;
}

/** Checkouts that shoppers of the online store started and never paid for, to win back. */
export function AbandonedCheckoutsScreen() {
  const navigate = useNavigate();
  const wide = useLayoutClass() === 'desktop';
  const checkouts = useAbandonedCheckoutsStore((state) => state.checkouts);
  const total = useAbandonedCheckoutsStore((state) => state.total);
  const filter = useAbandonedCheckoutsStore((state) => state.filter);
  const search = useAbandonedCheckoutsStore((state) => state.search);
  const sort = useAbandonedCheckoutsStore((state) => state.sort);
  const selected = useAbandonedCheckoutsStore((state) => state.selected);
  const sending = useAbandonedCheckoutsStore((state) => state.sending);
  const bulkSending = useAbandonedCheckoutsStore((state) => state.bulkSending);
  const loading = useAbandonedCheckoutsStore((state) => state.loading);
  const refreshing = useAbandonedCheckoutsStore((state) => state.refreshing);
  const loadingMore = useAbandonedCheckoutsStore((state) => state.loadingMore);
  const hasMore = useAbandonedCheckoutsStore(hasMoreCheckouts);
  const scrollRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    resetAbandonedCheckouts();
    void loadCheckouts();
    return resetAbandonedCheckouts;
  }, []);

  const rows = useMemo(
    () => visibleCheckouts(checkouts, { filter, search, sort }),
    [checkouts, filter, search, sort],
  );
  const figures = useMemo(() => checkoutFigures(checkouts), [checkouts]);

  // A list shorter than its box never scrolls: the next page is asked for at once.
  useEffect(() => {
    const box = scrollRef.current;
    if (box !== null && hasMore && nearEnd(box)) void loadMoreCheckouts();
  }, [rows, hasMore, wide]);

  const onScroll = (event: UIEvent<HTMLElement>) => {
    if (nearEnd(event.currentTarget)) void loadMoreCheckouts();
  };

  const openCheckout = useCallback(
    (checkout: Checkout) => {
      void navigate(`/order/${encodeURIComponent(checkout._id)}`);
    },
    [navigate],
  );

  const send = (id: string) => {
    void sendRecovery(id);
  };

  const exportCsv = () => {
    const chosen = exportRows(rows, selected);
    if (chosen.length === 0) return;
    saveFile(checkoutsCsv(chosen), checkoutsCsvName(now()), CSV_MEDIA_TYPE);
  };

  const selectedCount = selected.size;
  const footer = loadingMore ? (
    <div className="k-screen-state">
      <Spinner size="sm" label="Loading more checkouts" />
    </div>
  ) : null;

  let body;
  if (loading) {
    body = (
      <div className="k-screen-state">
        <Spinner label="Loading abandoned checkouts" />
      </div>
    );
  } else if (rows.length === 0) {
    body = (
      <EmptyState
        icon={<ShoppingCart />}
        title="No abandoned checkouts"
        text="When customers start checkout but don't complete payment, they'll appear here. You can send them a reminder email to recover the sale."
      />
    );
  } else if (wide) {
    body = (
      <AbandonedCheckoutTable
        rows={rows}
        sort={sort}
        selected={selected}
        sending={sending}
        footer={footer}
        onSort={sortCheckoutsBy}
        onToggle={toggleCheckoutSelected}
        onToggleAll={() => {
          toggleAllShown(rows);
        }}
        onOpen={openCheckout}
        onSend={send}
        onScroll={onScroll}
        scrollRef={scrollRef}
      />
    );
  } else {
    body = (
      <AbandonedCheckoutCards
        rows={rows}
        nowMs={now()}
        sending={sending}
        footer={footer}
        onOpen={openCheckout}
        onSend={send}
        onScroll={onScroll}
        scrollRef={scrollRef}
      />
    );
  }

  return (
    <ScreenPage busy={loading} className="abandoned-screen">
      <PageHeader
        title="Abandoned checkouts"
        subtitle={total > 0 ? countText(total, 'checkout', 'checkouts') : undefined}
        actions={
          <>
            <IconButton
              aria-label="Refresh"
              variant="secondary"
              icon={refreshing ? <Spinner size="sm" label="Refreshing" /> : <RefreshCw />}
              disabled={refreshing}
              onClick={() => void refreshCheckouts()}
            />
            {wide && <CsvExportMenu onExport={exportCsv} />}
          </>
        }
      />

      {wide && checkouts.length > 0 && (
        <dl className="k-screen-figures" aria-label="Checkout figures">
          {[
            ['Total checkouts', String(figures.count)],
            ['Total value', figures.value],
            ['Recovery sent', String(figures.sent)],
            ['Recovery rate', figures.rate],
          ].map(([label, value]) => (
            <div key={label} className="k-screen-figure">
              <dt className="k-screen-figure__label">{label}</dt>
              <dd className="k-screen-figure__value">{value}</dd>
            </div>
          ))}
        </dl>
      )}

      {checkouts.length > 0 && (
        <div className="k-screen-toolbar abandoned-toolbar">
          <div className="abandoned-filters" role="group" aria-label="Recovery status">
            {RECOVERY_FILTERS.map((entry) => (
              <Chip
                key={entry.key}
                selected={filter === entry.key}
                onSelectedChange={() => {
                  setRecoveryFilter(entry.key);
                }}
              >
                {entry.label}
              </Chip>
            ))}
          </div>
          <SearchField
            label="Search checkouts"
            hideLabel
            placeholder="Search by customer name or email"
            className="k-screen-toolbar__search"
            value={search}
            onChange={setCheckoutSearch}
          />
        </div>
      )}

      {selectedCount > 0 && (
        <SelectionBar
          text={`${countText(selectedCount, 'checkout', 'checkouts')} selected`}
          onDeselect={clearCheckoutSelection}
        >
          <Button
            variant="primary"
            size="sm"
            loading={bulkSending}
            onClick={() => void sendRecoveryToSelected()}
          >
            Send recovery
          </Button>
        </SelectionBar>
      )}

      {body}
    </ScreenPage>
  );
}
