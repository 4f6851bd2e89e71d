/** Local notifications, the inbox with its bell count, push registration and preferences. */
export { notify } from './notify';
export {
  INBOX_PAGE_SIZE,
  useNotificationsStore,
  useUnreadCount,
  type NotificationsState,
} from './notificationsStore';
export { useNotificationsPoller } from './useNotificationsPoller';
export { UNREAD_POLL_MS, startUnreadPolling } from './unreadPolling';
export {
  getPushService,
  registerForPushNotifications,
  setPushService,
  unregisterPushNotifications,
  type PushService,
} from './pushNotifications';
export { deeplinkForNotification, linkTarget, routerPath } from './deepLinks';
export { InboxScreen } from './InboxScreen';
export { NotificationPreferencesScreen } from './preferences/NotificationPreferencesScreen';
export { useNotificationPreferencesStore } from './preferences/notificationPreferencesStore';
export { usePreferencesEditing } from './preferences/usePreferencesEditing';
export type { InboxNotification } from './inboxNotification';
