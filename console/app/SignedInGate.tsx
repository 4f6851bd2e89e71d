import { Fragment } from 'react';
import { Navigate, Outlet } from 'react-router';
import { LOGIN_PATH } from '../core/auth/routes';
import { useIsAuthenticated, useSeller } from '../core/session/authStore';

/**
 * The signed-in area: sign-in for whoever holds no session. The screens are rebuilt when
 * the seller changes, so nothing on screen from one account survives into another.
 */
export function SignedInGate() {
  const isAuthenticated = useIsAuthenticated();
  const sellerId = useSeller()?._id ?? '';
  if (!isAuthenticated) return <Navigate to={LOGIN_PATH} replace />;
  return (
    <Fragment key={sellerId}>
      <Outlet />
    </Fragment>
  );
}
