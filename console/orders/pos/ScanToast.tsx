import { CircleAlert, CircleCheck } from 'lucide-react';
import { useEffect } from 'react';
import { cx } from '../../ui';
import { hideScanToast, useScanToast, useScanToastSerial } from './scanToastStore';
import './ScanToast.css';

/** The answer to a scan, at the top centre of the product area. */
export function ScanToast() {
  const shown = useScanToast();
  const serial = useScanToastSerial();
  // A toast left behind by a till that has closed must not greet the next visit.
  useEffect(() => hideScanToast, []);
  return (
    <div className="pos-scan-toast__anchor" role="status" aria-live="polite">
      {shown !== null && (
        <div
          key={serial}
          className={cx('pos-scan-toast', `pos-scan-toast--${shown.kind}`)}
          data-testid="scan-toast"
        >
          <span className="pos-scan-toast__icon" aria-hidden="true">
            {shown.kind === 'found' ? <CircleCheck /> : <CircleAlert />}
          </span>
          <span className="pos-scan-toast__text">
            <span className="pos-scan-toast__title">{shown.title}</span>
            {shown.subtitle !== '' && (
              <span className="pos-scan-toast__subtitle">{shown.subtitle}</span>
            )}
          </span>
        </div>
      )}
    </div>
  );
}
