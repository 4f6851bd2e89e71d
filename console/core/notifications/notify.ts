/**
 * Raises a system notification: through the desktop shell inside it, through the page's
 * Notification interface in a browser where permission was already granted. Failures are
 * swallowed: a notification is never worth breaking the work that raised it.
 */
import { getShell, type KovrinShell, type ShellNotification } from '../shell';

/** The bridge's notification service; an older shell may not carry one. */
function notificationService(shell: KovrinShell): ShellNotification | null {
  const service = (shell as { notification?: unknown }).notification;
  return typeof service === 'object' && service !== null ? (service as ShellNotification) : null;
}

async function notifyThroughShell(
  service: ShellNotification,
  title: string,
  body: string,
): Promise<void> {
  let granted = await service.isPermissionGranted();
  if (!granted) granted = (await service.requestPermission()) === 'granted';
  if (granted) service.send({ title, body });
}

export function notify(title: string, body: string): void {
  try {
    const shell = getShell();
    if (shell !== null) {
      const service = notificationService(shell);
      if (service !== null) void notifyThroughShell(service, title, body).catch(() => undefined);
      return;
    }
    // In a browser the console never asks: a permission prompt out of nowhere is worse
    // than a missed notice.
    const WebNotification = (globalThis as { Notification?: typeof Notification }).Notification;
    if (WebNotification?.permission === 'granted') new WebNotification(title, { body });
  } catch {
    // See above: notifications are best effort.
  }
}
