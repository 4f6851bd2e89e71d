import { useId, type ReactNode } from 'react';
import { cx } from '../internal/cx';
import './Card.css';

export interface CardProps {
  title?: ReactNode;
  subtitle?: ReactNode;
  /** Buttons or a menu at the header's end. */
  actions?: ReactNode;
  footer?: ReactNode;
  /** `none` lets a table or list run edge to edge. */
  padding?: 'none' | 'md';
  children?: ReactNode;
  className?: string;
}

/** A bordered surface grouping related content; titled cards are labelled sections. */
export function Card({
  title,
  subtitle,
  actions,
  footer,
  padding = 'md',
  children,
  className,
}: CardProps) {
  const titleId = `k-card${useId().replace(/:/g, '')}`;
  const hasHeader = title !== undefined || actions !== undefined;
  return (
    <section
      className={cx('k-card', className)}
      aria-labelledby={title !== undefined ? titleId : undefined}
    >
      {hasHeader && (
        <header className="k-card__header">
          <div className="k-card__heading">
            {title !== undefined && (
              <h2 id={titleId} className="k-card__title">
                {title}
              </h2>
            )}
            {subtitle !== undefined && <p className="k-card__subtitle">{subtitle}</p>}
          </div>
          {actions !== undefined && <div className="k-card__actions">{actions}</div>}
        </header>
      )}
      {children !== undefined && (
        <div className={cx('k-card__body', padding === 'none' && 'k-card__body--flush')}>
          {children}
        </div>
      )}
      {footer !== undefined && <footer className="k-card__footer">{footer}</footer>}
    </section>
  );
}
