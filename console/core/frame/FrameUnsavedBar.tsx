import { cx, UnsavedChangesBar } from '../../ui';
import { discardUnsaved, saveUnsaved, useIsDirty, useIsSaving } from './unsavedChangesStore';
import './FrameUnsavedBar.css';

/** The unsaved-changes bar, serving the screen that registered its edits last. */
export function FrameUnsavedBar({
  compact = false,
  className,
}: {
  compact?: boolean;
  className?: string;
}) {
  const isDirty = useIsDirty();
  const isSaving = useIsSaving();
  if (!isDirty) return null;
  return (
    <UnsavedChangesBar
      compact={compact}
      saving={isSaving}
      className={cx('frame-unsaved', className)}
      onDiscard={() => {
        void discardUnsaved().catch((error: unknown) => {
          console.warn('[frame] Discarding the edits failed', error);
        });
      }}
      onSave={() => {
        void saveUnsaved().catch((error: unknown) => {
          console.warn('[frame] Saving the edits failed', error);
        });
      }}
    />
  );
}
