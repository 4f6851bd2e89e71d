import { Bell } from 'lucide-react';
import { useNavigate } from 'react-router';
import { cx } from '../../ui';
import { useUnreadCount } from '../notifications/notificationsStore';
import './NotificationButton.css';

export const NOTIFICATIONS_PATH = '/notifications';
const BADGE_CAP = 99;

/** The bell: opens the inbox and shows how many notifications are unread. */
export function NotificationButton({ className }: { className?: string }) {
  const navigate = useNavigate();
  const unread = useUnreadCount();
  const badge = unread > BADGE_CAP ? `${BADGE_CAP}+` : String(unread);
  return (
    <button
      type="button"
      className={cx('notification-button', className)}
      aria-label={unread > 0 ? `Notifications, ${badge} unread` : 'Notifications'}
      onClick={() => void navigate(NOTIFICATIONS_PATH)}
    >
      <Bell aria-hidden="true" />
      {unread > 0 && (
        <span className="notification-button__badge" aria-hidden="true">
          {badge}
        </span>
      )}
    </button>
  );
}
