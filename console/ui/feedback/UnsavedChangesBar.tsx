import { Button } from '../actions/Button';
import { cx } from '../internal/cx';
import './UnsavedChangesBar.css';

export interface UnsavedChangesBarProps {
  onDiscard: () => void;
  onSave: () => void;
  /** While true, Save shows a spinner and both buttons are disabled. */
  saving?: boolean;
  /** Defaults to "Unsaved changes", or "Unsaved" when compact. */
  message?: string;
  /** The narrow top bar's small form. */
  compact?: boolean;
  discardLabel?: string;
  saveLabel?: string;
  className?: string;
}

/** The bar shown while a screen has edits that are not saved yet. It holds no state. */
export function UnsavedChangesBar({
  onDiscard,
  onSave,
  saving = false,
  message,
  compact = false,
  discardLabel = 'Discard',
  saveLabel = 'Save',
  className,
}: UnsavedChangesBarProps) {
  const text = message ?? (compact ? 'Unsaved' : 'Unsaved changes');
  return (
    <div
      className={cx('k-unsaved-bar', compact && 'k-unsaved-bar--compact', className)}
      role="region"
      aria-label={text}
    >
      <span className="k-unsaved-bar__message">
        <span className="k-unsaved-bar__dot" aria-hidden="true" />
        {text}
      </span>
      <span className="k-unsaved-bar__actions">
        <Button
          variant="ghost"
          size="sm"
          className="k-unsaved-bar__discard"
          disabled={saving}
          onClick={onDiscard}
        >
          {discardLabel}
        </Button>
        <Button
          variant="primary"
          size="sm"
          className="k-unsaved-bar__save"
          loading={saving}
          disabled={saving}
          onClick={onSave}
        >
          {saveLabel}
        </Button>
      </span>
    </div>
  );
}
