import { Bell, Package, ShoppingBag, Wallet } from 'lucide-react';
import { Badge, cx } from '../../ui';
import type { InboxNotification } from './inboxNotification';
import { notificationKind, priorityChip, whatsappMark, type NotificationKind } from './inboxView';
import { relativeTime } from './relativeTime';
import './InboxRow.css';

const KIND_ICONS: Record<NotificationKind, typeof Bell> = {
  order: ShoppingBag,
  payment: Wallet,
  product: Package,
  other: Bell,
};

export interface InboxRowProps {
  item: InboxNotification;
  nowMs: number;
  onPress: (item: InboxNotification) => void;
}

/** One notification: pressing it marks it read and opens what it is about. */
export function InboxRow({ item, nowMs, onPress }: InboxRowProps) {
  const kind = notificationKind(item);
  const Icon = KIND_ICONS[kind];
  const mark = whatsappMark(item);
  const chip = priorityChip(item);
  const unread = !item.is_read;
  return (
    <li className="inbox-row-item">
      <button
        type="button"
        className={cx('inbox-row', unread && 'inbox-row--unread')}
        onClick={() => {
          onPress(item);
        }}
      >
        <span className={cx('inbox-row__icon', `inbox-row__icon--${kind}`)} aria-hidden="true">
          <Icon />
        </span>
        <span className="inbox-row__content">
          <span className="inbox-row__top">
            <span className="inbox-row__title">{item.title}</span>
            <span className="inbox-row__meta">
              {mark !== null && (
                <span
                  className={cx('inbox-row__whatsapp', `inbox-row__whatsapp--${mark.status}`)}
                  title={mark.tooltip}
                  aria-label={mark.tooltip}
                >
                  {mark.label}
                </span>
              )}
              <time className="inbox-row__time" dateTime={item.created_at ?? undefined}>
                {relativeTime(item.created_at, nowMs)}
              </time>
              {unread && <span className="inbox-row__dot" aria-label="Unread" />}
            </span>
          </span>
          {item.body !== '' && <span className="inbox-row__body">{item.body}</span>}
          {chip !== null && (
            <span className="inbox-row__chips">
              <Badge tone={chip === 'Urgent' ? 'danger' : 'warning'}>{chip}</Badge>
            </span>
          )}
        </span>
      </button>
    </li>
  );
}
