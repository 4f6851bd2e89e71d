import { cx } from '../internal/cx';
import './Spinner.css';

export type SpinnerSize = 'sm' | 'md' | 'lg';

export interface SpinnerProps {
  size?: SpinnerSize;
  /** Read by screen readers; the spinner announces itself as a status. */
  label?: string;
  className?: string;
}

/** An indeterminate progress ring. */
export function Spinner({ size = 'md', label = 'Loading', className }: SpinnerProps) {
  return (
    <span className={cx('k-spinner', `k-spinner--${size}`, className)} role="status">
      <span className="k-spinner__ring" aria-hidden="true" />
      <span className="k-visually-hidden">{label}</span>
    </span>
  );
}

/** The same ring without a status role, for use inside a control that reports its own state. */
export function SpinnerGlyph({ size = 'sm', className }: Omit<SpinnerProps, 'label'>) {
  return (
    <span className={cx('k-spinner', `k-spinner--${size}`, className)} aria-hidden="true">
      <span className="k-spinner__ring" />
    </span>
  );
}
