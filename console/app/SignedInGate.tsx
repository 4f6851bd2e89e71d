import { Fragment, useEffect } from 'react';
import { Navigate, Outlet, useLocation } from 'react-router';
import { LOGIN_PATH } from '../core/auth/routes';
import { kioskRedirect, useKioskActive, useKioskStore } from '../core/frame/kioskState';
import { canUseTill } from '../core/frame/permissions';
import { usePermissionCheck } from '../core/frame/usePermissionCheck';
import { useIsAuthenticated, useSeller } from '../core/session/authStore';

/**
 * The signed-in area: sign-in for whoever holds no session, and the till alone while the
 * point of sale runs as a kiosk. The screens are rebuilt when the seller changes, so
 * nothing on screen from one account survives into another.
 */
export function SignedInGate() {
  const isAuthenticated = useIsAuthenticated();
  const sellerId = useSeller()?._id ?? '';
  const kioskActive = useKioskActive();
  const hasPermission = usePermissionCheck();
  const { pathname } = useLocation();

  // Once per session: a kiosk switched on or off under another account is read afresh.
  useEffect(() => {
    if (isAuthenticated) useKioskStore.getState().load();
  }, [isAuthenticated, sellerId]);

  if (!isAuthenticated) return <Navigate to={LOGIN_PATH} replace />;
  // A kiosk left on by someone who may sell does not hold a session that may not: the
  // till would send it home and the kiosk back, for ever.
  const kioskPath = kioskRedirect(pathname, kioskActive && canUseTill(hasPermission));
  if (kioskPath !== null) return <Navigate to={kioskPath} replace />;
  return (
    <Fragment key={sellerId}>
      <Outlet />
    </Fragment>
  );
}
