import { ArrowLeft, BellOff, CheckCheck, ListFilter, SearchX } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import {
  Button,
  EmptyState,
  IconButton,
  Menu,
  MenuItem,
  PageHeader,
  ScreenPage,
  SearchField,
  Skeleton,
  Spinner,
} from '../../ui';
import { now } from '../platform/clock';
import { isExternalLink, linkTarget } from './deepLinks';
import type { InboxNotification } from './inboxNotification';
import {
  INBOX_FILTERS,
  emptyInboxState,
  filterInbox,
  groupByDay,
  inboxFigures,
  type InboxFilter,
} from './inboxView';
import { InboxRow } from './InboxRow';
import { useNotificationsStore } from './notificationsStore';
import { useNearEnd } from './useNearEnd';
import { useNow } from './useNow';
import './InboxScreen.css';

const LOAD_MORE_MARGIN_PX = 200;
const CLOCK_TICK_MS = 60_000;
const SKELETON_ROWS = 6;

function InboxSkeleton() {
  return (
    <ul className="inbox-list" aria-hidden="true">
      {Array.from({ length: SKELETON_ROWS }, (_, row) => (
        <li key={row} className="inbox-skeleton-row">
          <Skeleton shape="circle" />
          <span className="inbox-skeleton-row__lines">
            <Skeleton width="half" />
            <Skeleton width="three-quarters" />
          </span>
        </li>
      ))}
    </ul>
  );
}

function Figure({ label, value }: { label: string; value: number }) {
  return (
    <div className="k-screen-figure inbox-figure">
      <dt className="k-screen-figure__label">{label}</dt>
      <dd className="k-screen-figure__value inbox-figure__value">{value}</dd>
    </div>
  );
}

/** The seller's notification inbox. */
export function InboxScreen() {
  const navigate = useNavigate();
  const items = useNotificationsStore((state) => state.items);
  const unreadCount = useNotificationsStore((state) => state.unreadCount);
  const isLoading = useNotificationsStore((state) => state.isLoading);
  const isLoadingMore = useNotificationsStore((state) => state.isLoadingMore);
  const hasMore = useNotificationsStore((state) => state.hasMore);
  const error = useNotificationsStore((state) => state.error);

  const [filter, setFilter] = useState<InboxFilter>('all');
  const [query, setQuery] = useState('');
  // "This week" counts back from the moment the screen opened, and stays put.
  const [openedAt] = useState(now);
  const nowMs = useNow(CLOCK_TICK_MS);
  const endMarker = useRef<HTMLDivElement>(null);

  useEffect(() => {
    void useNotificationsStore.getState().refresh();
  }, []);

  const figures = useMemo(() => inboxFigures(items, nowMs, openedAt), [items, nowMs, openedAt]);
  const shown = useMemo(() => filterInbox(items, filter, query), [items, filter, query]);
  const groups = useMemo(() => groupByDay(shown, nowMs), [shown, nowMs]);
  const empty = emptyInboxState(items.length, shown.length, filter, query);

  useNearEnd(
    endMarker,
    () => void useNotificationsStore.getState().loadMore(),
    LOAD_MORE_MARGIN_PX,
    hasMore && items.length > 0,
    items.length,
  );

  const open = (item: InboxNotification) => {
    const store = useNotificationsStore.getState();
    if (!item.is_read) void store.markRead([item._id]);
    const link = item.action_url?.trim() ?? '';
    if (link === '') return;
    const target = linkTarget(link);
    if (isExternalLink(target)) window.open(target, '_blank', 'noopener,noreferrer');
    else void navigate(target);
  };

  const showAll = () => {
    setFilter('all');
    setQuery('');
  };

  const filterLabel = INBOX_FILTERS.find((entry) => entry.value === filter)?.label ?? 'All';

  return (
    <ScreenPage compactHeader className="inbox-screen">
      <PageHeader
        title="Notifications"
        back={
          <IconButton aria-label="Back" icon={<ArrowLeft />} onClick={() => void navigate(-1)} />
        }
        actions={
          <Button
            icon={<CheckCheck />}
            disabled={unreadCount === 0}
            onClick={() => void useNotificationsStore.getState().markAllRead()}
          >
            Mark all as read
          </Button>
        }
      />

      <dl className="k-screen-figures inbox-figures">
        <Figure label="Total" value={figures.total} />
        <Figure label="Unread" value={figures.unread} />
        <Figure label="Today" value={figures.today} />
        <Figure label="This week" value={figures.thisWeek} />
      </dl>

      <div className="k-screen-toolbar">
        <Menu
          trigger={
            <Button icon={<ListFilter />} aria-label={`Filter: ${filterLabel}`}>
              {filterLabel}
            </Button>
          }
        >
          {INBOX_FILTERS.map((entry) => (
            <MenuItem
              key={entry.value}
              onSelect={() => {
                setFilter(entry.value);
              }}
            >
              {entry.label}
            </MenuItem>
          ))}
        </Menu>
        <SearchField
          className="k-screen-toolbar__search"
          label="Search notifications"
          value={query}
          onChange={setQuery}
        />
      </div>

      {error !== null && (
        <p className="inbox-error" role="alert">
          {error}
        </p>
      )}

      <div className="inbox-panel" aria-busy={isLoading || undefined}>
        {isLoading && items.length === 0 ? (
          <InboxSkeleton />
        ) : empty === 'none' ? (
          <EmptyState
            icon={<BellOff />}
            title="No notifications yet"
            text="Order updates and payment activity will appear here as they happen."
          />
        ) : empty === 'caught-up' ? (
          <EmptyState
            icon={<CheckCheck />}
            title="You’re all caught up"
            text="There are no unread notifications right now."
          />
        ) : empty === 'no-results' ? (
          <EmptyState
            icon={<SearchX />}
            title="No results"
            text="Try a different filter or clear your search."
            action={<Button onClick={showAll}>View all notifications</Button>}
          />
        ) : (
          groups.map((group) => (
            <section key={group.key} className="inbox-group" aria-label={group.title}>
              <h2 className="inbox-group__title">{group.title}</h2>
              <ul className="inbox-list">
                {group.items.map((item) => (
                  <InboxRow key={item._id} item={item} nowMs={nowMs} onPress={open} />
                ))}
              </ul>
            </section>
          ))
        )}
        <div ref={endMarker} className="inbox-end" aria-hidden="true" />
        {isLoadingMore && (
          <div className="inbox-more">
            <Spinner size="sm" />
          </div>
        )}
      </div>
    </ScreenPage>
  );
}
