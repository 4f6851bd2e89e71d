import { CloudOff } from 'lucide-react';
import { useOutbox } from '../core/outbox/useOutbox';
import { useNow } from '../core/notifications/useNow';
import { useSyncStatus } from '../core/sync/useSyncStatus';
import { Spinner } from '../ui';
import { offlineSalesBanner } from './offlineSales';

const AGE_TICK_MS = 30_000;

/** Till sales made offline that wait in the outbox; hidden when none wait. */
export function OfflineSalesBanner() {
  const entries = useOutbox();
  const syncing = useSyncStatus().syncing;
  const nowMs = useNow(AGE_TICK_MS);
  const banner = offlineSalesBanner(entries, nowMs);
  if (banner === null) return null;
  return (
    <div className="orders-offline-banner" role="status">
      <CloudOff className="orders-offline-banner__icon" aria-hidden="true" />
      <div className="orders-offline-banner__text">
        <p className="orders-offline-banner__title">{banner.title}</p>
        <p className="orders-offline-banner__subtitle">{banner.subtitle}</p>
      </div>
      {syncing && (
        <span className="orders-offline-banner__syncing">
          <Spinner size="sm" label="Syncing" />
          Syncing…
        </span>
      )}
    </div>
  );
}
