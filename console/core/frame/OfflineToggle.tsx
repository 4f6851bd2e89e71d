import { setForcedOffline } from '../storage/forcedOffline';
import { useSyncStatus } from '../sync/useSyncStatus';
import { cx } from '../../ui';
import { offlineSwitchLabel, pendingBadge } from './offlineSwitch';
import './OfflineToggle.css';

/**
 * The connection pill of the top bar. Pressing it switches forced offline mode, in which
 * sales are kept on this device until it is switched back.
 */
export function OfflineToggle() {
  const status = useSyncStatus();
  const label = offlineSwitchLabel(status);
  const badge = pendingBadge(status);
  const tone = status.forcedOffline ? 'forced' : status.online ? 'online' : 'no-signal';
  return (
    <button
      type="button"
      role="switch"
      aria-checked={status.forcedOffline}
      aria-label={`Offline mode: ${label}${badge === null ? '' : `, ${badge} queued`}`}
      className={cx('offline-toggle', `offline-toggle--${tone}`)}
      onClick={() => {
        setForcedOffline(!status.forcedOffline);
      }}
    >
      <span className="offline-toggle__dot" aria-hidden="true" />
      <span className="offline-toggle__label">{label}</span>
      {badge !== null && <span className="offline-toggle__count">{badge}</span>}
    </button>
  );
}
