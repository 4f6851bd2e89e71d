import { Fragment, useEffect } from 'react';
import { Navigate, Outlet, useLocation } from 'react-router';
import { LOGIN_PATH } from '../core/auth/routes';
import { kioskRedirect, useKioskActive, useKioskStore } from '../core/frame/kioskState';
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
  const { pathname } = useLocation();

  // Once per session: a kiosk switched on or off under another account is read afresh.
  useEffect(() => {
    if (isAuthenticated) useKioskStore.getState().load();
  }, [isAuthenticated, sellerId]);

  if (!isAuthenticated) return <Navigate to={LOGIN_PATH} replace />;
  const kioskPath = kioskRedirect(pathname, kioskActive);
  if (kioskPath !== null) return <Navigate to={kioskPath} replace />;
  return (
    <Fragment key={sellerId}>
      <Outlet />
    </Fragment>
  );
}
