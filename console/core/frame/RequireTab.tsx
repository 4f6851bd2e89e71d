import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { isTabAllowed, type TabKey } from './permissions';
import { usePermissionCheck } from './usePermissionCheck';

/** A tab the session may not open sends it home instead of showing the screen. */
export function RequireTab({ tab, children }: { tab: TabKey; children: ReactNode }) {
  const hasPermission = usePermissionCheck();
  if (!isTabAllowed(tab, hasPermission)) return <Navigate to="/" replace />;
  return children;
}
