import type { ReactNode } from 'react';
import { Navigate } from 'react-router';
import { canUseTill } from '../../core/frame/permissions';
import { usePermissionCheck } from '../../core/frame/usePermissionCheck';

/** A session that may not sell is sent home instead of onto the till. */
export function RequireTill({ children }: { children: ReactNode }) {
  const hasPermission = usePermissionCheck();
  if (!canUseTill(hasPermission)) return <Navigate to="/" replace />;
  return children;
}
