import { useRef, useState, type ReactNode } from 'react';
import { ConfirmDialog, toast } from '../../ui';
import { logout, type UnsyncedChanges } from './authStore';
import { LOG_OUT_QUESTION, discardQuestion } from './signOutQuestions';

export interface SignOut {
  /** Asks "Are you sure you want to log out?" and signs out on yes. */
  requestSignOut: () => void;
  /** True from the confirmation until the sign-out has ended or was called off. */
  signingOut: boolean;
  /** The two questions; render them once next to the control that signs out. */
  dialogs: ReactNode;
}

/**
 * Signing out from a button or menu. Queued work gets one more push; when some is still
 * left, a second question names what would be lost, and only a yes discards it.
 */
export function useSignOut(): SignOut {
  const [asking, setAsking] = useState(false);
  // Kept after the question closes, so its text stays while the dialog fades out.
  const [unsynced, setUnsynced] = useState<UnsyncedChanges>({ sales: 0, otherChanges: 0 });
  const [discardOpen, setDiscardOpen] = useState(false);
  const [signingOut, setSigningOut] = useState(false);
  const answer = useRef<((discard: boolean) => void) | null>(null);

  const settle = (discard: boolean) => {
    answer.current?.(discard);
    answer.current = null;
    setDiscardOpen(false);
  };

  const signOut = async () => {
    setSigningOut(true);
    try {
      await logout({
        confirmDiscard: (changes) =>
          new Promise<boolean>((resolve) => {
            answer.current = resolve;
            setUnsynced(changes);
            setDiscardOpen(true);
          }),
      });
    } catch (error) {
      console.warn('[auth] Signing out failed', error);
      toast({ title: 'Could not log out. Try again.', tone: 'danger' });
    } finally {
      setSigningOut(false);
    }
  };

  const discard = discardQuestion(unsynced);

  const dialogs = (
    <>
      <ConfirmDialog
        open={asking}
        onOpenChange={setAsking}
        title={LOG_OUT_QUESTION.title}
        message={LOG_OUT_QUESTION.message}
        confirmLabel={LOG_OUT_QUESTION.confirmLabel}
        cancelLabel={LOG_OUT_QUESTION.cancelLabel}
        onConfirm={() => {
          void signOut();
        }}
      />
      <ConfirmDialog
        open={discardOpen}
        onOpenChange={(open) => {
          if (!open) settle(false);
        }}
        title={discard.title}
        message={discard.message}
        confirmLabel={discard.confirmLabel}
        cancelLabel={discard.cancelLabel}
        tone="danger"
        onConfirm={() => {
          settle(true);
        }}
      />
    </>
  );

  return {
    requestSignOut: () => {
      if (!signingOut) setAsking(true);
    },
    signingOut,
    dialogs,
  };
}
