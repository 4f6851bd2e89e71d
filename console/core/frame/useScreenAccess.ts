import { useLocation } from 'react-router';
import { screenAccess, type ScreenAccess } from './screenAccess';
import { usePermissionCheck } from './usePermissionCheck';

/**
 * What the signed-in member may do on a screen: the current one, or the one at `path`.
 * Re-evaluated whenever the member's permissions change.
 */
export function useScreenAccess(path?: string): ScreenAccess {
  const { pathname } = useLocation();
  return screenAccess(path ?? pathname, usePermissionCheck());
}
