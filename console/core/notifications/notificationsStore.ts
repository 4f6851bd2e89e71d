/**
 * The seller's notification inbox: the loaded pages, the unread count on the bell, and
 * the operations the inbox screen and the poller run. Marking read is optimistic: the
 * local marks stay even when the backend cannot be told, and the count is corrected by
 * the next successful refresh.
 */
import { create } from 'zustand';
import { notificationsAPI } from '../api/facades/contentAPI';
import { nowIso } from '../platform/clock';
import { errorText } from './errorText';
import { parseInboxPage, type InboxNotification } from './inboxNotification';

export const INBOX_PAGE_SIZE = 30;

export interface NotificationsState {
  items: InboxNotification[];
  unreadCount: number;
  isLoading: boolean;
  isRefreshing: boolean;
  isLoadingMore: boolean;
  hasMore: boolean;
  error: string | null;
  refresh: () => Promise<void>;
  loadMore: () => Promise<void>;
  refreshUnreadCount: () => Promise<void>;
  markRead: (ids: readonly string[]) => Promise<void>;
  markAllRead: () => Promise<void>;
  reset: () => void;
}

type InboxFields = Omit<
  NotificationsState,
  'refresh' | 'loadMore' | 'refreshUnreadCount' | 'markRead' | 'markAllRead' | 'reset'
>;

const initialInbox: InboxFields = {
  items: [],
  unreadCount: 0,
  isLoading: false,
  isRefreshing: false,
  isLoadingMore: false,
  hasMore: true,
  error: null,
};

/**
 * Moves on every reset (sign-out), so an answer that was in flight for the previous
 * session is dropped instead of filling the next session's inbox.
 */
let epoch = 0;

/**
 * What was marked read here, so that a page asked for before the mark and answered after
 * it does not bring the rows back as unread: the ids marked one by one, and the time of
 * the last "mark all" (every notification made by then is read).
 */
let marks = 0;
const readHere = new Map<string, string>();
let allReadAt: string | null = null;

function withReadsHere(items: readonly InboxNotification[]): InboxNotification[] {
  return items.map((item) => {
    const readAt = readHere.get(item._id);
    if (readAt !== undefined) return markedRead(item, readAt);
    if (allReadAt !== null && (item.created_at === null || item.created_at <= allReadAt)) {
      return markedRead(item, allReadAt);
    }
    return item;
  });
}

function markedRead(item: InboxNotification, readAt: string): InboxNotification {
  return item.is_read ? item : { ...item, is_read: true, read_at: readAt };
}

export const useNotificationsStore = create<NotificationsState>()((set, get) => ({
  ...initialInbox,

  async refresh() {
    const started = epoch;
    const marksBefore = marks;
    const firstLoad = get().items.length === 0;
    set({ isLoading: firstLoad, isRefreshing: !firstLoad, error: null });
    try {
      const page = await notificationsAPI.list({ limit: INBOX_PAGE_SIZE });
      if (started !== epoch) return;
      set({
        items: withReadsHere(parseInboxPage(page.items)),
        // A mark made meanwhile has its own, newer count.
        unreadCount: marks === marksBefore ? page.unread_count : get().unreadCount,
        hasMore: page.items.length >= INBOX_PAGE_SIZE,
      });
    } catch (error) {
      if (started !== epoch) return;
      set({ error: errorText(error, 'Failed to load notifications') });
    } finally {
      if (started === epoch) set({ isLoading: false, isRefreshing: false });
    }
  },

  async loadMore() {
    const { isLoadingMore, hasMore, items } = get();
    const last = items.at(-1);
    if (isLoadingMore || !hasMore || last === undefined) return;
    const started = epoch;
    const marksBefore = marks;
    set({ isLoadingMore: true });
    try {
      const page = await notificationsAPI.list({
        limit: INBOX_PAGE_SIZE,
        ...(last.created_at === null ? {} : { before: last.created_at }),
      });
      if (started !== epoch) return;
      // A notification that arrived twice (a refresh ran meanwhile) is listed once.
      const known = new Set(get().items.map((item) => item._id));
      const fresh = withReadsHere(parseInboxPage(page.items)).filter(
        (item) => !known.has(item._id),
      );
      set({
        items: [...get().items, ...fresh],
        unreadCount: marks === marksBefore ? page.unread_count : get().unreadCount,
        hasMore: page.items.length >= INBOX_PAGE_SIZE,
      });
    } catch (error) {
      if (started !== epoch) return;
      set({ error: errorText(error, 'Failed to load more') });
    } finally {
      if (started === epoch) set({ isLoadingMore: false });
    }
  },

  async refreshUnreadCount() {
    const started = epoch;
    try {
      const unreadCount = await notificationsAPI.unreadCount();
      if (started === epoch) set({ unreadCount });
    } catch {
      // The bell keeps its last count; the next poll tries again.
    }
  },

  async markRead(ids) {
    if (ids.length === 0) return;
    const started = epoch;
    const wanted = new Set(ids);
    const readAt = nowIso();
    marks += 1;
    for (const id of ids) readHere.set(id, readAt);
    set({
      items: get().items.map((item) => (wanted.has(item._id) ? markedRead(item, readAt) : item)),
    });
    try {
      const answer = await notificationsAPI.markRead({ ids: [...ids] });
      if (started === epoch) set({ unreadCount: answer.unread_count });
    } catch {
      // Offline or refused: the rows stay read here, the count catches up later.
    }
  },

  async markAllRead() {
    const started = epoch;
    const readAt = nowIso();
    marks += 1;
    allReadAt = readAt;
    set({ items: get().items.map((item) => markedRead(item, readAt)), unreadCount: 0 });
    try {
      const answer = await notificationsAPI.markRead({ all: true });
      if (started === epoch) set({ unreadCount: answer.unread_count });
    } catch {
      // As for markRead.
    }
  },

  reset() {
    epoch += 1;
    readHere.clear();
    allReadAt = null;
    set(initialInbox);
  },
}));

/** The count the bell shows. */
export function useUnreadCount(): number {
  return useNotificationsStore((state) => state.unreadCount);
}
