import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './PageHeader.css';

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  /** Buttons at the end; they wrap under the title on a narrow window. */
  actions?: ReactNode;
  /** A back link or button before the title. */
  back?: ReactNode;
  /** Badges next to the title, such as an order's status. */
  meta?: ReactNode;
  className?: string;
}

/** The top of a screen: its title (the page's h1), a subtitle and the screen's main actions. */
export function PageHeader({ title, subtitle, actions, back, meta, className }: PageHeaderProps) {
  return (
    <header className={cx('k-page-header', className)}>
      {back !== undefined && <div className="k-page-header__back">{back}</div>}
      <div className="k-page-header__heading">
        <div className="k-page-header__title-row">
          <h1 className="k-page-header__title">{title}</h1>
          {meta !== undefined && <div className="k-page-header__meta">{meta}</div>}
        </div>
        {subtitle !== undefined && <p className="k-page-header__subtitle">{subtitle}</p>}
      </div>
      {actions !== undefined && <div className="k-page-header__actions">{actions}</div>}
    </header>
  );
}
