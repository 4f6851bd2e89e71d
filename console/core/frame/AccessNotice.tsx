import { Lock } from 'lucide-react';
import type { ReactNode } from 'react';
import { cx, PageHeader, ScreenPage } from '../../ui';
import type { ScreenAccess } from './screenAccess';
import { useScreenAccess } from './useScreenAccess';
import './AccessNotice.css';

/**
 * Tells the member at once what they may not do on this screen; renders nothing when the
 * screen withholds nothing from them.
 */
export function AccessNotice({ access, className }: { access: ScreenAccess; className?: string }) {
  if (access.notice === null) return null;
  return (
    <div className={cx('access-notice', className)} role="status" data-access-notice="">
      <Lock className="access-notice__icon" aria-hidden="true" />
      <p className="access-notice__text">{access.notice}</p>
    </div>
  );
}

/** Stands in for a screen the member may not open: its title, and why it stays shut. */
export function AccessDenied({ title, access }: { title: string; access: ScreenAccess }) {
  return (
    <ScreenPage compactHeader>
      <PageHeader title={title} />
      <AccessNotice access={access} />
    </ScreenPage>
  );
}

/** The screen when the member may open it, else why it stays shut; nothing is loaded. */
export function RequireScreen({ title, children }: { title: string; children: ReactNode }) {
  const access = useScreenAccess();
  if (!access.canOpen) return <AccessDenied title={title} access={access} />;
  return children;
}
