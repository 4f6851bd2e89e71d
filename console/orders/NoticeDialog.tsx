import { useState } from 'react';
import { Button, Dialog } from '../ui';

export interface Notice {
  readonly title: string;
  readonly message: string;
  /** Runs after OK (not after Escape), e.g. to leave a screen whose work is done. */
  readonly onOk?: () => void;
}

export interface NoticeDialogProps {
  /** The message to show; none keeps the dialog closed. */
  readonly notice: Notice | null;
  readonly onClose: () => void;
  /** Drops the corner close button, leaving OK (and Escape) to close it. */
  readonly hideClose?: boolean;
}

/** A short message after an action, closed with OK. */
export function NoticeDialog({ notice, onClose, hideClose = false }: NoticeDialogProps) {
  // The last message stays in the dialog while it fades out, rather than going blank.
  const [last, setLast] = useState(notice);
  if (notice !== null && notice !== last) setLast(notice);
  const shown = notice ?? last;
  return (
    <Dialog
      open={notice !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={shown?.title ?? ''}
      description={shown?.message}
      size="sm"
      role="alertdialog"
      hideClose={hideClose}
      footer={
        <Button
          variant="primary"
          onClick={() => {
            onClose();
            notice?.onOk?.();
          }}
        >
          OK
        </Button>
      }
    />
  );
}
