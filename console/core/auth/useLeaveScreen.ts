import { useLocation, useNavigate } from 'react-router';
import { isRecord } from '../json';
import { LOGIN_PATH } from './routes';

/** How many of this visit's entries lie behind the current one (the router keeps the count). */
function entriesBehind(): number {
  const state: unknown = window.history.state;
  return isRecord(state) && typeof state.idx === 'number' ? state.idx : 0;
}

/**
 * Leaving a screen by its back button: back in history when the console came here from
 * another of its screens, else to sign-in. Null on a sign-in screen with nothing behind
 * it, which has nowhere to go back to.
 */
export function useLeaveScreen(): (() => void) | null {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  if (pathname === LOGIN_PATH && entriesBehind() === 0) return null;
  return () => {
    if (entriesBehind() > 0) void navigate(-1);
    else void navigate(LOGIN_PATH, { replace: true });
  };
}
