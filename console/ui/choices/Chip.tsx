import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Chip.css';

interface ChipBase {
  children: string;
  icon?: ReactNode;
  /** A count shown after the text, such as the number of tools in a category. */
  count?: number;
  disabled?: boolean;
  className?: string;
}

export interface ToggleChipProps extends ChipBase {
  selected: boolean;
  onSelectedChange: (selected: boolean) => void;
  onRemove?: never;
}

export interface RemovableChipProps extends ChipBase {
  onRemove: () => void;
  /** Read by screen readers; defaults to "Remove" and the chip's text. */
  removeLabel?: string;
  selected?: never;
  onSelectedChange?: never;
}

export type ChipProps = ToggleChipProps | RemovableChipProps;

/** A compact filter: either a toggle (pressed or not) or a removable value. */
export function Chip(props: ChipProps) {
  const { children, icon, count, disabled, className } = props;
  const content = (
    <>
      {icon !== undefined && (
        <span className="k-chip__icon" aria-hidden="true">
          {icon}
        </span>
      )}
      <span className="k-chip__text">{children}</span>
      {count !== undefined && <span className="k-chip__count">{count}</span>}
    </>
  );

  if (props.onRemove !== undefined) {
    const { onRemove, removeLabel = `Remove ${children}` } = props;
    return (
      <span className={cx('k-chip', 'k-chip--removable', className)}>
        {content}
        <button
          type="button"
          className="k-chip__remove"
          aria-label={removeLabel}
          disabled={disabled}
          onClick={onRemove}
        >
          <X aria-hidden="true" />
        </button>
      </span>
    );
  }

  const { selected, onSelectedChange } = props;
  return (
    <button
      type="button"
      className={cx('k-chip', 'k-chip--toggle', selected && 'k-chip--selected', className)}
      aria-pressed={selected}
      disabled={disabled}
      onClick={() => {
        onSelectedChange(!selected);
      }}
    >
      {content}
    </button>
  );
}
