import { useEffect } from 'react';
import { Outlet, useNavigate } from 'react-router';
import { takeSignInDestination } from '../core/auth/signInDestination';
import { useIsAuthenticated } from '../core/session/authStore';
import wordmarkUrl from './assets/kovrin-wordmark.svg';
import './AuthFrame.css';

/** The page around the sign-in, registration, password and invitation screens. */
export function AuthFrame() {
  return (
    <main className="auth-frame">
      <div className="auth-frame__panel">
        <img className="auth-frame__wordmark" src={wordmarkUrl} alt="Kovrin" />
        <Outlet />
      </div>
    </main>
  );
}

/**
 * The authentication group: its screens while signed out. Once a session is held it
 * leaves for home, or for the screen a sign-in named (registration names the themes).
 */
export function AuthGroup() {
  const isAuthenticated = useIsAuthenticated();
  const navigate = useNavigate();

  useEffect(() => {
    if (isAuthenticated) void navigate(takeSignInDestination(), { replace: true });
  }, [isAuthenticated, navigate]);

  return isAuthenticated ? null : <Outlet />;
}
