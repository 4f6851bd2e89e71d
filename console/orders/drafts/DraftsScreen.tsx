import { FilePen, Plus, RefreshCw, SearchX, Trash2, WifiOff } from 'lucide-react';
import { useEffect, useMemo, useState, type UIEvent } from 'react';
import { useNavigate } from 'react-router';
import { RequireScreen } from '../../core/frame/AccessNotice';
import { useLayoutClass } from '../../core/frame/useLayoutClass';
import { formatPrice } from '../../core/money';
import { useNow } from '../../core/notifications/useNow';
import {
  Badge,
  Button,
  ConfirmDialog,
  Dialog,
  EmptyState,
  IconButton,
  List,
  PageHeader,
  ScreenPage,
  SearchField,
  Spinner,
} from '../../ui';
import {
  archivedCustomerName,
  archivedItemsSummary,
  customerEmail,
  initials,
  relativeDate,
  searchArchived,
} from '../archivedOrders';
import { unitCountText } from '../orderDisplay';
import type { Order } from '../orderRecord';
import { draftEditPath, draftUpdatedAt, lastUpdated, totalValueText } from './draftList';
import {
  deleteDraft,
  loadDrafts,
  loadMoreDrafts,
  refreshDrafts,
  resetDrafts,
  useDraftsStore,
} from './draftsStore';
import './DraftsScreen.css';

const LOAD_MORE_MARGIN_PX = 300;
const ROW_HEIGHT = 76;
const CARD_HEIGHT = 168;
const CLOCK_TICK_MS = 60_000;

interface RowProps {
  readonly draft: Order;
  readonly nowMs: number;
  readonly wide: boolean;
  readonly onEdit: (draft: Order) => void;
  readonly onDelete: (draft: Order) => void;
}

function DraftRow({ draft, nowMs, wide, onEdit, onDelete }: RowProps) {
  const name = archivedCustomerName(draft);
  const main = (
    <>
      <span className="draft-row__avatar" aria-hidden="true">
        {initials(name)}
      </span>
      <span className="draft-row__stack draft-row__order">
        <span className="draft-row__number">{draft.order_number}</span>
        <span className="draft-row__muted">{relativeDate(draftUpdatedAt(draft), nowMs)}</span>
      </span>
      <span className="draft-row__stack draft-row__customer">
        <span className="draft-row__ellipsis">{name}</span>
        <span className="draft-row__muted draft-row__ellipsis">{customerEmail(draft)}</span>
      </span>
      <span className="draft-row__items draft-row__ellipsis">{archivedItemsSummary(draft)}</span>
      <Badge className="draft-row__status" tone="neutral">
        Draft
      </Badge>
      <span className="draft-row__stack draft-row__total">
        <span className="draft-row__amount">
          {formatPrice(draft.total, draft.currency ?? 'KES')}
        </span>
        <span className="draft-row__muted">{unitCountText(draft)}</span>
      </span>
    </>
  );
  // The buttons act on their own; a click on them must not also open the draft.
  const stop = (event: UIEvent) => {
    event.stopPropagation();
  };
  if (wide) {
    return (
      <div className="draft-row">
        {main}
        <span onClick={stop}>
          <IconButton
            aria-label={`Delete ${draft.order_number}`}
            icon={<Trash2 />}
            onClick={() => {
              onDelete(draft);
            }}
          />
        </span>
      </div>
    );
  }
  return (
    <div className="draft-card">
      <div className="draft-row">{main}</div>
      <div className="draft-card__actions" onClick={stop}>
        <Button
          size="sm"
          onClick={() => {
            onEdit(draft);
          }}
        >
          Edit
        </Button>
        <Button
          size="sm"
          variant="danger"
          icon={<Trash2 />}
          onClick={() => {
            onDelete(draft);
          }}
        >
          Delete
        </Button>
      </div>
    </div>
  );
}

/** Saved draft orders: reopened in the create-order screen, or deleted. */
function Drafts() {
  const navigate = useNavigate();
  const wide = useLayoutClass() === 'desktop';
  const nowMs = useNow(CLOCK_TICK_MS);
  const drafts = useDraftsStore((state) => state.drafts);
  const total = useDraftsStore((state) => state.total);
  const loading = useDraftsStore((state) => state.loading);
  const loadingMore = useDraftsStore((state) => state.loadingMore);
  const refreshing = useDraftsStore((state) => state.refreshing);
  const loadError = useDraftsStore((state) => state.loadError);
  const [search, setSearch] = useState('');
  const [asking, setAsking] = useState<Order | null>(null);
  const [failed, setFailed] = useState(false);

  // Every time the screen gains focus the first page is read again: a draft completed
  // or deleted elsewhere meanwhile must not stay on the list.
  useEffect(() => {
    resetDrafts();
    void loadDrafts(1);
    const onFocus = () => {
      void loadDrafts(1);
    };
    const onVisible = () => {
      if (document.visibilityState === 'visible') onFocus();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, []);

  const shown = useMemo(() => searchArchived(drafts, search), [drafts, search]);
  const createOrder = () => {
    void navigate('/create-order');
  };
  const editDraft = (draft: Order) => {
    void navigate(draftEditPath(draft));
  };
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const element = event.target as HTMLElement;
    if (element.scrollHeight - element.scrollTop - element.clientHeight < LOAD_MORE_MARGIN_PX) {
      loadMoreDrafts();
    }
  };

  let body;
  if (loading) {
    body = (
      <div className="k-screen-state">
        <Spinner size="sm" label="Loading drafts" />
      </div>
    );
  } else if (loadError) {
    body = (
      <EmptyState
        icon={<WifiOff />}
        title="Unable to load drafts"
        text="Check your connection and try again."
        action={
          <Button variant="primary" onClick={() => void loadDrafts(1)}>
            Try again
          </Button>
        }
      />
    );
  } else if (drafts.length === 0) {
    body = (
      <EmptyState
        icon={<FilePen />}
        title="No draft orders"
        text="Create orders on behalf of your customers. Draft orders can be saved for later and sent as invoices for payment."
        action={
          <Button variant="primary" onClick={createOrder}>
            Create order
          </Button>
        }
      />
    );
  } else {
    body = (
      <div className="drafts-scroll-watch" onScrollCapture={onScroll}>
        <List
          label="Drafts"
          className="drafts-list"
          items={shown}
          getKey={(draft) => draft._id}
          itemHeight={wide ? ROW_HEIGHT : CARD_HEIGHT}
          onItemActivate={editDraft}
          renderItem={(draft) => (
            <DraftRow
              draft={draft}
              nowMs={nowMs}
              wide={wide}
              onEdit={editDraft}
              onDelete={setAsking}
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
          <div className="k-screen-state">
            <Spinner size="sm" label="Loading more drafts" />
          </div>
        )}
      </div>
    );
  }

  return (
    <ScreenPage compactHeader>
      <PageHeader
        title="Drafts"
        meta={
          loading || loadError ? undefined : (
            <Badge tone="neutral" className="drafts-total">
              {total.toLocaleString('en-KE')}
            </Badge>
          )
        }
        actions={
          <>
            <IconButton
              aria-label="Refresh"
              icon={refreshing ? <Spinner size="sm" label="Refreshing" /> : <RefreshCw />}
              onClick={() => void refreshDrafts()}
            />
            <Button variant="primary" icon={<Plus />} onClick={createOrder}>
              Create order
            </Button>
          </>
        }
      />
      {wide && drafts.length > 0 && (
        <dl className="k-screen-figures drafts-figures">
          <div className="k-screen-figure">
            <dt className="k-screen-figure__label">Open drafts</dt>
            <dd className="k-screen-figure__value">{total.toLocaleString('en-KE')}</dd>
          </div>
          <div className="k-screen-figure">
            <dt className="k-screen-figure__label">Total value</dt>
            <dd className="k-screen-figure__value">{totalValueText(drafts)}</dd>
          </div>
          <div className="k-screen-figure">
            <dt className="k-screen-figure__label">Last updated</dt>
            <dd className="k-screen-figure__value">{relativeDate(lastUpdated(drafts), nowMs)}</dd>
          </div>
        </dl>
      )}
      {drafts.length > 0 && (
        <SearchField
          label="Search drafts"
          className="drafts-search"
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
        title="Delete draft?"
        message={`${asking?.order_number ?? ''} will be permanently removed.`}
        confirmLabel="Delete"
        tone="danger"
        onConfirm={() => {
          const draft = asking;
          if (draft === null) return;
          // The row leaves at once; the dialog closes without waiting for the backend.
          void deleteDraft(draft).then((done) => {
            if (!done) setFailed(true);
          });
        }}
      />
      <Dialog
        open={failed}
        onOpenChange={setFailed}
        title="Error"
        description="Could not delete draft. Try again."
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
    </ScreenPage>
  );
}

/** Draft orders, for members who may work with orders. */
export function DraftsScreen() {
  return (
    <RequireScreen title="Drafts">
      <Drafts />
    </RequireScreen>
  );
}
