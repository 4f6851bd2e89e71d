import { FilePen, Plus, RefreshCw, Trash2, WifiOff } from 'lucide-react';
import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { RequireScreen } from '../../core/frame/AccessNotice';
import { useLayoutClass } from '../../core/frame/useLayoutClass';
import { useNow } from '../../core/notifications/useNow';
import {
  Badge,
  Button,
  EmptyState,
  IconButton,
  PageHeader,
  ScreenPage,
  SearchField,
  Spinner,
} from '../../ui';
import { relativeDate, searchArchived } from '../archivedOrders';
import { OrderActionConfirm } from '../OrderActionConfirm';
import { OrderSummaryList } from '../OrderSummaryList';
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

const CLOCK_TICK_MS = 60_000;
const DRAFT_STATUS = { label: 'Draft', tone: 'neutral' } as const;
const DELETE_FAILED = { title: 'Error', message: 'Could not delete draft. Try again.' };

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
      <OrderSummaryList
        label="Drafts"
        className="drafts-list"
        orders={shown}
        wide={wide}
        search={search}
        onOpen={editDraft}
        onNearEnd={loadMoreDrafts}
        when={(draft) => relativeDate(draftUpdatedAt(draft), nowMs)}
        status={() => DRAFT_STATUS}
        action={(draft) => (
          <IconButton
            aria-label={`Delete ${draft.order_number}`}
            icon={<Trash2 />}
            onClick={() => {
              setAsking(draft);
            }}
          />
        )}
        cardActions={(draft) => (
          <>
            <Button
              size="sm"
              onClick={() => {
                editDraft(draft);
              }}
            >
              Edit
            </Button>
            <Button
              size="sm"
              variant="danger"
              icon={<Trash2 />}
              onClick={() => {
                setAsking(draft);
              }}
            >
              Delete
            </Button>
          </>
        )}
        footer={
          loadingMore && (
            <div className="k-screen-state">
              <Spinner size="sm" label="Loading more drafts" />
            </div>
          )
        }
      />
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

      {/* The row leaves at once; the dialog closes without waiting for the backend. */}
      <OrderActionConfirm
        order={asking}
        onClose={() => {
          setAsking(null);
        }}
        title="Delete draft?"
        message={(number) => `${number} will be permanently removed.`}
        confirmLabel="Delete"
        tone="danger"
        run={deleteDraft}
        failure={DELETE_FAILED}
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
