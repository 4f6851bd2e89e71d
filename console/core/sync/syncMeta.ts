/** The persisted sync meta: when the last complete pull happened, in server time. */
import { isRecord } from '../json';
import { KEYS, storage } from '../storage/syncStorage';

export interface SyncMeta {
  lastPulledAt: string | null;
}

export async function readSyncMeta(): Promise<SyncMeta> {
  const stored = await storage.get(KEYS.meta);
  const lastPulledAt = isRecord(stored) ? stored.lastPulledAt : null;
  return {
    lastPulledAt: typeof lastPulledAt === 'string' && lastPulledAt !== '' ? lastPulledAt : null,
  };
}

export async function writeSyncMeta(meta: SyncMeta): Promise<void> {
  await storage.set(KEYS.meta, meta);
}

export async function removeSyncMeta(): Promise<void> {
  await storage.remove(KEYS.meta);
}
