/**
 * Raises a system notification: through the desktop shell inside it, through the web
 * Notifications API in a browser where permission was granted. Failures are swallowed:
 * a notification is never worth breaking the work that raised it.
 */
import { getShell } from '../shell';

export function notify(title: string, body: string): void {
  try {
    const shell = getShell();
    if (shell !== null) {
      void shell.notification
        .isPermissionGranted()
        .then((granted) => {
          if (granted) shell.notification.send({ title, body });
        })
        .catch(() => undefined);
      return;
    }
    const WebNotification = (globalThis as { Notification?: typeof Notification }).Notification;
    if (WebNotification?.permission === 'granted') new WebNotification(title, { body });
  } catch {
    // See above: notifications are best effort.
  }
}
