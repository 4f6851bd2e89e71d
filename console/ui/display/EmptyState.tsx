import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './EmptyState.css';

export interface EmptyStateProps {
  /** A lucide icon element. */
  icon?: ReactNode;
  title: string;
  text?: ReactNode;
  /** Usually one Button that gets the person going. */
  action?: ReactNode;
  /** `compact` for inside a card or table. */
  size?: 'compact' | 'regular';
  className?: string;
}

/** What a list or screen shows when it has nothing yet: what this is and what to do next. */
export function EmptyState({
  icon,
  title,
  text,
  action,
  size = 'regular',
  className,
}: EmptyStateProps) {
  return (
    <div className={cx('k-empty-state', `k-empty-state--${size}`, className)}>
      {icon !== undefined && (
        <span className="k-empty-state__icon" aria-hidden="true">
          {icon}
        </span>
      )}
      <p className="k-empty-state__title">{title}</p>
      {text !== undefined && <p className="k-empty-state__text">{text}</p>}
      {action !== undefined && <div className="k-empty-state__action">{action}</div>}
    </div>
  );
}
