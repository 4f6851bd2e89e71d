import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { setPushTokenUnregistration, useAuthStore } from '../session/authStore';
import { isExternalLink } from './deepLinks';
import { useNotificationsStore } from './notificationsStore';
import {
  getPushService,
  registerForPushNotifications,
  unregisterPushNotifications,
} from './pushNotifications';
import { documentForeground, startUnreadPolling } from './unreadPolling';

/**
 * Run by the signed-in frame: polls the unread count while a seller is signed in and
 * empties the inbox once nobody is.
 */
export function useNotificationsPoller(): void {
  const signedIn = useAuthStore((state) => state.isAuthenticated);
  const sellerId = useAuthStore((state) => state.seller?._id ?? null);
  const navigate = useNavigate();
  // The router hands out a new navigate on each location; the poller must not restart.
  const navigateRef = useRef(navigate);
  useEffect(() => {
    navigateRef.current = navigate;
  });

  useEffect(() => {
    if (!signedIn) {
      useNotificationsStore.getState().reset();
      return undefined;
    }
    setPushTokenUnregistration(() => unregisterPushNotifications());
    return startUnreadPolling({
      refreshUnreadCount: () => useNotificationsStore.getState().refreshUnreadCount(),
      registerPush: () => registerForPushNotifications(),
      foreground: documentForeground,
      push: getPushService(),
      openLink: (link) => {
        if (isExternalLink(link)) window.open(link, '_blank', 'noopener,noreferrer');
        else void navigateRef.current(link);
      },
    });
  }, [signedIn, sellerId]);
}
