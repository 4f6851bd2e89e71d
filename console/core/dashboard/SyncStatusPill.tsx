import { cx } from '../../ui';
import { refreshNow } from '../sync/engine';
import { useSyncStatus } from '../sync/useSyncStatus';
import { syncPill } from './syncPill';
import './SyncStatusPill.css';

/** Whether this device is in step with the backend; pressing it syncs now. */
export function SyncStatusPill({ className }: { className?: string }) {
  const pill = syncPill(useSyncStatus());
  return (
    <button
      type="button"
      className={cx('sync-pill', `sync-pill--${pill.tone}`, className)}
      onClick={() => {
        void refreshNow().catch((error: unknown) => {
          console.warn('[sync] Syncing from the status pill failed', error);
        });
      }}
    >
      <span className="sync-pill__dot" aria-hidden="true" />
      {pill.label}
    </button>
  );
}
