import type { ComponentPropsWithRef, ReactNode } from 'react';
import { cx } from '../internal/cx';
import './IconButton.css';

export type IconButtonVariant = 'ghost' | 'secondary' | 'primary' | 'danger';
export type IconButtonSize = 'sm' | 'md' | 'lg' | 'till';

export interface IconButtonProps extends Omit<ComponentPropsWithRef<'button'>, 'children'> {
  /** Required: an icon alone tells a screen reader nothing. */
  'aria-label': string;
  icon: ReactNode;
  variant?: IconButtonVariant;
  size?: IconButtonSize;
}

/** A square button showing only an icon. */
export function IconButton({
  icon,
  variant = 'ghost',
  size = 'md',
  type = 'button',
  className,
  ...rest
}: IconButtonProps) {
  return (
    <button
      type={type}
      className={cx(
        'k-icon-button',
        `k-icon-button--${variant}`,
        `k-icon-button--${size}`,
        className,
      )}
      {...rest}
    >
      <span className="k-icon-button__icon" aria-hidden="true">
        {icon}
      </span>
    </button>
  );
}
