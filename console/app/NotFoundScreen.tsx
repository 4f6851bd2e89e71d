import { useNavigate } from 'react-router';
import { LOGIN_PATH } from '../core/auth/routes';
import { HOME_PATH } from '../core/auth/signInDestination';
import { useIsAuthenticated } from '../core/session/authStore';
import { Button, EmptyState } from '../ui';
import './NotFoundScreen.css';

export function NotFoundScreen() {
  const navigate = useNavigate();
  const isAuthenticated = useIsAuthenticated();
  return (
    <main className="not-found-screen">
      <p className="not-found-screen__code">404</p>
      <EmptyState
        title="Page not found"
        text="The page you're looking for doesn't exist or has been moved."
        action={
          <Button
            variant="primary"
            autoFocus
            onClick={() =>
              void navigate(isAuthenticated ? HOME_PATH : LOGIN_PATH, { replace: true })
            }
          >
            Go to home
          </Button>
        }
      />
    </main>
  );
}
