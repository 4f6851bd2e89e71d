/**
 * Background sync hooks. The desktop console syncs only while it runs (the shell keeps
 * it running in the tray), so these complete at once and do nothing.
 */

export const BACKGROUND_SYNC_TASK = 'kovrin-background-sync';

export function registerBackgroundSync(): Promise<void> {
  return Promise.resolve();
}

export function unregisterBackgroundSync(): Promise<void> {
  return Promise.resolve();
}
