import { useState } from 'react';
import { ConfirmDialog } from '../ui';
import { NoticeDialog, type Notice } from './NoticeDialog';
import type { Order } from './orderRecord';

/**
 * Asks before an action on one order of a list, then runs it without waiting: the list
 * shows the outcome at once, and an action that did not get through says so in an alert.
 */
export function OrderActionConfirm({
  order,
  onClose,
  title,
  message,
  confirmLabel,
  tone,
  run,
  failure,
}: {
  /** The order asked about; none keeps the question closed. */
  order: Order | null;
  onClose: () => void;
  title: string;
  /** The question's text, naming the order by its number. */
  message: (orderNumber: string) => string;
  confirmLabel: string;
  tone?: 'default' | 'danger';
  /** Resolves false when the action failed. */
  run: (order: Order) => Promise<boolean>;
  failure: Notice;
}) {
  const [failed, setFailed] = useState(false);
  return (
    <>
      <ConfirmDialog
        open={order !== null}
        onOpenChange={(open) => {
          if (!open) onClose();
        }}
        title={title}
        message={message(order?.order_number ?? '')}
        confirmLabel={confirmLabel}
        tone={tone}
        onConfirm={() => {
          if (order === null) return;
          void run(order).then((done) => {
            if (!done) setFailed(true);
          });
        }}
      />
      <NoticeDialog
        notice={failed ? failure : null}
        onClose={() => {
          setFailed(false);
        }}
      />
    </>
  );
}
