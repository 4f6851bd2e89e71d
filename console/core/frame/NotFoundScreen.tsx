import { useNavigate } from 'react-router';
import { LOGIN_PATH } from '../auth/routes';
import { HOME_PATH } from '../auth/signInDestination';
import { useIsAuthenticated } from '../session/authStore';
import { Button, EmptyState } from '../../ui';
import './NotFoundScreen.css';

/**
 * For a path the console does not know. `embedded` when it shows inside the frame, which
 * already holds the page's main landmark.
 */
export function NotFoundScreen({ embedded = false }: { embedded?: boolean }) {
  const navigate = useNavigate();
  const isAuthenticated = useIsAuthenticated();
  const Root = embedded ? 'div' : 'main';
  return (
    <Root className="not-found-screen">
      <p className="not-found-screen__code">404</p>
      <EmptyState
        size="compact"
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
    </Root>
  );
}
