import type { ComponentPropsWithRef, MouseEvent, ReactNode } from 'react';
import { SpinnerGlyph } from '../display/Spinner';
import { cx } from '../internal/cx';
import './Button.css';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger';
/** `till` is the large touch size used at the point of sale (56 px high). */
export type ButtonSize = 'sm' | 'md' | 'lg' | 'till';

export interface ButtonProps extends ComponentPropsWithRef<'button'> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Shows a spinner and ignores presses while keeping focus and width. */
  loading?: boolean;
  /** An icon before the label (a lucide icon element). */
  icon?: ReactNode;
  /** An icon after the label, such as a chevron. */
  iconEnd?: ReactNode;
  fullWidth?: boolean;
}

export function Button({
  variant = 'secondary',
  size = 'md',
  loading = false,
  icon,
  iconEnd,
  fullWidth = false,
  type = 'button',
  className,
  children,
  onClick,
  ...rest
}: ButtonProps) {
  // A loading button stays enabled (a disabled one would drop keyboard focus) but ignores presses.
  const handleClick = (event: MouseEvent<HTMLButtonElement>) => {
    if (loading) {
      event.preventDefault();
      return;
    }
    onClick?.(event);
  };

  return (
    <button
      type={type}
      className={cx(
        'k-button',
        `k-button--${variant}`,
        `k-button--${size}`,
        fullWidth && 'k-button--full',
        loading && 'k-button--loading',
        className,
      )}
      aria-busy={loading || undefined}
      aria-disabled={loading || undefined}
      onClick={handleClick}
      {...rest}
    >
      <span className="k-button__content">
        {icon !== undefined && (
          <span className="k-button__icon" aria-hidden="true">
            {icon}
          </span>
        )}
        {children !== undefined && <span className="k-button__label">{children}</span>}
        {iconEnd !== undefined && (
          <span className="k-button__icon" aria-hidden="true">
            {iconEnd}
          </span>
        )}
      </span>
      {loading && <SpinnerGlyph className="k-button__spinner" />}
    </button>
  );
}
