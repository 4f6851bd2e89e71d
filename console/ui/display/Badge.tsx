import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Badge.css';

export type Tone = 'neutral' | 'brand' | 'success' | 'warning' | 'danger' | 'info';

export interface BadgeProps {
  tone?: Tone;
  /** A leading dot, for statuses ("Paid", "Pending"). */
  dot?: boolean;
  icon?: ReactNode;
  children: ReactNode;
  className?: string;
}

/** A short status label. */
export function Badge({ tone = 'neutral', dot = false, icon, children, className }: BadgeProps) {
  return (
    <span className={cx('k-badge', `k-badge--${tone}`, className)}>
      {dot && <span className="k-badge__dot" aria-hidden="true" />}
      {icon !== undefined && (
        <span className="k-badge__icon" aria-hidden="true">
          {icon}
        </span>
      )}
      {children}
    </span>
  );
}
