import { RefreshCw, TriangleAlert } from 'lucide-react';
import { Component, Suspense, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { Button, cx, EmptyState } from '../../ui';
import { ScreenLoadError } from './lazyScreen';
import { ScreenSkeleton, type ScreenPlacement } from './ScreenSkeleton';
import './ScreenBoundary.css';

export interface ScreenBoundaryProps {
  placement: ScreenPlacement;
  children: ReactNode;
}

/**
 * Where a screen's code arrives on demand: the placeholder until it is there, and a notice
 * with a reload if it cannot be fetched, in the screen's own place so that the frame
 * around it stays usable. Going to another screen clears the notice.
 *
 * The router moves between screens in a transition, so a screen already shown stays until
 * the next one's code is in; the placeholder shows where the boundary itself is new (the
 * console starting on a back-office screen, the frame or the settings opened), and React
 * then keeps it up for a short minimum rather than let it flash.
 */
export function ScreenBoundary({ placement, children }: ScreenBoundaryProps) {
  const { pathname } = useLocation();
  return (
    <LoadFailureBoundary placement={placement} pathname={pathname}>
      <Suspense fallback={<ScreenSkeleton placement={placement} />}>{children}</Suspense>
    </LoadFailureBoundary>
  );
}

interface LoadFailureProps extends ScreenBoundaryProps {
  pathname: string;
}

interface LoadFailureState {
  /** The path the error belongs to; another path starts afresh. */
  pathname: string;
  error: unknown;
}

class LoadFailureBoundary extends Component<LoadFailureProps, LoadFailureState> {
  override state: LoadFailureState = { pathname: this.props.pathname, error: null };

  static getDerivedStateFromProps(
    props: LoadFailureProps,
    state: LoadFailureState,
  ): Partial<LoadFailureState> | null {
    return props.pathname === state.pathname ? null : { pathname: props.pathname, error: null };
  }

  static getDerivedStateFromError(error: unknown): Partial<LoadFailureState> {
    return { error };
  }

  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    // A screen that threw is not a missing file: that goes on to the router's handling.
    if (!(error instanceof ScreenLoadError)) {
      throw error instanceof Error
        ? error
        : new Error('A screen failed to render.', { cause: error });
    }
    return <ScreenLoadFailed placement={this.props.placement} />;
  }
}

function ScreenLoadFailed({ placement }: { placement: ScreenPlacement }) {
  const Root = placement === 'window' ? 'main' : 'div';
  return (
    <Root className={cx('screen-load-failed', `screen-load-failed--${placement}`)} role="alert">
      <EmptyState
        icon={<TriangleAlert />}
        title="This screen could not be opened"
        text="Part of the console is missing, usually because it was updated while this window was open. Reload to carry on."
        action={
          <Button
            variant="primary"
            icon={<RefreshCw />}
            onClick={() => {
              window.location.reload();
            }}
          >
            Reload
          </Button>
        }
      />
    </Root>
  );
}
