/** The sync status pill's text and tone. */
import type { SyncStatus } from '../sync/syncStatus';

export type PillTone = 'offline' | 'syncing' | 'synced';

export interface SyncPill {
  label: string;
  tone: PillTone;
}

export function syncPill(
  status: Pick<SyncStatus, 'online' | 'forcedOffline' | 'syncing' | 'pending'>,
): SyncPill {
  const { pending } = status;
  if (status.forcedOffline) {
    return {
      label: pending > 0 ? `Offline mode · ${pending} queued` : 'Offline mode',
      tone: 'offline',
    };
  }
  if (!status.online) {
    return { label: pending > 0 ? `Offline · ${pending} queued` : 'Offline', tone: 'offline' };
  }
  if (status.syncing || pending > 0) {
    return { label: pending > 0 ? `Syncing · ${pending}` : 'Syncing…', tone: 'syncing' };
  }
  return { label: 'Synced', tone: 'synced' };
}
