import type { ReactNode } from 'react';
import { cx } from '../internal/cx';
import './ScreenPage.css';

/**
 * `content`: centred up to the content width (lists, dashboards, records).
 * `form`: a narrower column at the start of the content area (short forms and lists).
 * `full`: the whole content area (side-by-side panels).
 */
export type ScreenPageWidth = 'content' | 'form' | 'full';

export interface ScreenPageProps {
  width?: ScreenPageWidth;
  /** Drops the page header's own bottom padding where the page's gap already spaces it. */
  compactHeader?: boolean;
  /** Marks the page busy for assistive technology while its data loads. */
  busy?: boolean;
  className?: string;
  children?: ReactNode;
}

/**
 * The body of a screen: a column of sections with the screen's padding and width. Its
 * stylesheet also has the parts screens share inside it: the toolbar (`k-screen-toolbar`,
 * `k-screen-toolbar__search`), figure tiles (`k-screen-figures`, `k-screen-figure`), a
 * warning line (`k-screen-note`) and a list's loading line (`k-screen-state`).
 */
export function ScreenPage({
  width = 'content',
  compactHeader = false,
  busy = false,
  className,
  children,
}: ScreenPageProps) {
  return (
    <div
      className={cx(
        'k-screen-page',
        width !== 'content' && `k-screen-page--${width}`,
        compactHeader && 'k-screen-page--compact-header',
        className,
      )}
      aria-busy={busy || undefined}
    >
      {children}
    </div>
  );
}
