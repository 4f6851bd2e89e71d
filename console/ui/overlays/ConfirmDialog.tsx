import { useRef, useState, type ReactNode } from 'react';
import { Button } from '../actions/Button';
import { Dialog } from './Dialog';

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  message: ReactNode;
  confirmLabel: string;
  cancelLabel?: string;
  /** `danger` for destructive or irreversible actions; focus then starts on Cancel. */
  tone?: 'default' | 'danger';
  /**
   * Runs on confirmation. A returned promise keeps the dialog open with a busy button
   * until it settles; it closes on success and stays open on failure (the caller reports it).
   */
  onConfirm: () => void | Promise<void>;
}

/** Asks one question before an action: "Log out?", "Delete this product?". */
export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  message,
  confirmLabel,
  cancelLabel = 'Cancel',
  tone = 'default',
  onConfirm,
}: ConfirmDialogProps) {
  const [busy, setBusy] = useState(false);
  const cancelRef = useRef<HTMLButtonElement>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);

  const confirm = async () => {
    const result = onConfirm();
    if (result === undefined) {
      onOpenChange(false);
      return;
    }
    setBusy(true);
    try {
      await result;
      onOpenChange(false);
    } catch {
      // The caller shows what went wrong; the question stays for another try.
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!busy) onOpenChange(next);
      }}
      title={title}
      description={message}
      size="sm"
      role="alertdialog"
      hideClose
      onOpenAutoFocus={(event) => {
        event.preventDefault();
        (tone === 'danger' ? cancelRef : confirmRef).current?.focus();
      }}
      footer={
        <>
          <Button
            ref={cancelRef}
            variant="secondary"
            disabled={busy}
            onClick={() => {
              onOpenChange(false);
            }}
          >
            {cancelLabel}
          </Button>
          <Button
            ref={confirmRef}
            variant={tone === 'danger' ? 'danger' : 'primary'}
            loading={busy}
            onClick={() => {
              void confirm();
            }}
          >
            {confirmLabel}
          </Button>
        </>
      }
    />
  );
}
