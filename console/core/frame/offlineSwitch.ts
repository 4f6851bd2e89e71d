/** What the offline switch says about the connection and the queued changes. */
import type { SyncStatus } from '../sync/syncStatus';

type SwitchStatus = Pick<SyncStatus, 'online' | 'forcedOffline' | 'pending'>;

export const PENDING_CAP = 99;

/** "Offline" when switched off by hand, "Online" while syncing gets through, else "No signal". */
export function offlineSwitchLabel(status: SwitchStatus): string {
  if (status.forcedOffline) return 'Offline';
  return status.online ? 'Online' : 'No signal';
}

/** The queued count shown on the switch while forced offline; null when there is none. */
export function pendingBadge(status: SwitchStatus): string | null {
  if (!status.forcedOffline || status.pending <= 0) return null;
  return status.pending > PENDING_CAP ? `${PENDING_CAP}+` : String(status.pending);
}

/** The subtitle of the "Offline mode" row in the phone's "More" panel. */
export function offlineModeSubtitle(status: SwitchStatus): string {
  if (status.forcedOffline) {
    if (status.pending <= 0) return 'Selling from local cache';
    return `${status.pending} change${status.pending === 1 ? '' : 's'} queued to sync`;
  }
  return status.online ? 'Auto - live when online' : 'No signal - using cache';
}
