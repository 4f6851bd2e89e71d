/**
 * Push notifications from the backend, where the platform has a push service. Neither
 * the desktop shell nor the browser build carries a push configuration, so on both the
 * registration ends without a token and sends nothing; a platform that gains a service
 * installs it with `setPushService`.
 */
import { sellerAPI } from '../api/facades/sellerAPI';

export type PushPermission = 'granted' | 'denied' | 'default';

/** What a tapped or received push carries: the notification's own fields. */
export type PushData = Readonly<Record<string, unknown>>;

export interface PushService {
  /** Identifies the service that issued the token (sent as `provider`). */
  readonly provider: string;
  permission(): Promise<PushPermission>;
  requestPermission(): Promise<PushPermission>;
  /** This device's token, or null when the service gives none. */
  getToken(): Promise<string | null>;
  deviceModel(): string | null;
  /** A push arrived while the console runs; returns the unsubscribe. */
  onReceived(listener: (data: PushData) => void): () => void;
  /** The seller tapped a push; returns the unsubscribe. */
  onTapped(listener: (data: PushData) => void): () => void;
}

let service: PushService | null = null;

export function setPushService(next: PushService | null): void {
  service = next;
}

export function getPushService(): PushService | null {
  return service;
}

async function permittedToken(push: PushService, ask: boolean): Promise<string | null> {
  let permission = await push.permission();
  if (permission !== 'granted' && ask) permission = await push.requestPermission();
  if (permission !== 'granted') return null;
  const token = await push.getToken();
  return token === null || token === '' ? null : token;
}

/**
 * Registers this device's push token with the backend and yields it; null without a push
 * service, without permission or without a token. Never throws: push is a convenience.
 */
export async function registerForPushNotifications(
  push: PushService | null = service,
): Promise<string | null> {
  if (push === null) return null;
  try {
    const token = await permittedToken(push, true);
    if (token === null) return null;
    try {
      await sellerAPI.registerPushToken({
        token,
        platform: 'web',
        device_model: push.deviceModel() ?? 'unknown',
        provider: push.provider,
      });
    } catch {
      // The backend will not push to this device; everything else works as before.
    }
    return token;
  } catch {
    return null;
  }
}

/** Removes this device's token from the backend at sign-out; failures are ignored. */
export async function unregisterPushNotifications(
  push: PushService | null = service,
): Promise<void> {
  if (push === null) return;
  try {
    // Signing out is no moment to ask for a permission.
    const token = await permittedToken(push, false);
    if (token !== null) await sellerAPI.deletePushToken(token);
  } catch {
    // A stale token only costs the backend a failed delivery.
  }
}
