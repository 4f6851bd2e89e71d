import { CloudUpload } from 'lucide-react';
import { useState } from 'react';
import { Button } from '../../ui';
import { useKioskActive } from '../../core/frame/kioskState';
import { useOutbox } from '../../core/outbox/useOutbox';
import { countUnsynced } from '../../core/session/authStore';
import { drain } from '../../core/sync/engine';
import { unsyncedSalesText } from './tillView';

/** A quiet line over the grid while sales wait on this device, with a way to send them now. */
export function UnsyncedSales() {
  const { sales } = countUnsynced(useOutbox());
  const kiosk = useKioskActive();
  const [sending, setSending] = useState(false);
  // A kiosk's customer has nothing to do with the shop's sync.
  if (sales === 0 || kiosk) return null;
  const send = () => {
    setSending(true);
    void drain().finally(() => {
      setSending(false);
    });
  };
  return (
    <p className="pos-unsynced" role="status">
      <CloudUpload aria-hidden="true" />
      <span>{unsyncedSalesText(sales)}</span>
      <Button size="sm" variant="ghost" loading={sending} onClick={send}>
        Sync now
      </Button>
    </p>
  );
}
