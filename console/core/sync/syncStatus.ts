/** The sync status record that the console's indicators read. */
import { isForcedOffline, subscribeForcedOffline } from '../storage/forcedOffline';

export interface SyncStatus {
  /** The last pull or push got through; false after a failed one and while forced offline. */
  readonly online: boolean;
  readonly forcedOffline: boolean;
  /** An event stream connection is open or being opened. */
  readonly streamConnected: boolean;
  /** The `server_time` of the last complete pull. */
  readonly lastPulledAt: string | null;
  /** Outbox entries waiting. */
  readonly pending: number;
  /** A pull or push is running. */
  readonly syncing: boolean;
  readonly lastError: string | null;
}

type Listener = (status: SyncStatus) => void;

let status: SyncStatus = {
  online: true,
  forcedOffline: isForcedOffline(),
  streamConnected: false,
  lastPulledAt: null,
  pending: 0,
  syncing: false,
  lastError: null,
};
const listeners = new Set<Listener>();

export function getSyncStatus(): SyncStatus {
  return status;
}

export function subscribeSyncStatus(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Replaces the record with the changed fields laid over it and tells the listeners. */
export function publishSyncStatus(change: Partial<SyncStatus>): void {
  const keys = Object.keys(change) as (keyof SyncStatus)[];
  if (keys.every((key) => status[key] === change[key])) return;
  status = { ...status, ...change };
  for (const listener of [...listeners]) {
    try {
      listener(status);
    } catch (error) {
      console.warn('[sync] A status listener failed', error);
    }
  }
}

// The record follows the switch even while no engine runs (signed out, or not started).
subscribeForcedOffline((on) => {
  publishSyncStatus({ forcedOffline: on });
});
