import { useEffect, useState } from 'react';
import { Outlet, useLocation } from 'react-router';
import { useIsAuthReady } from '../core/session/authStore';
import { ScreenBoundary } from '../core/frame/ScreenBoundary';
import { windowTitle } from '../core/frame/windowTitle';
import { StartupScreen } from './StartupScreen';

function useFontsReady(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let current = true;
    void document.fonts.ready.then(() => {
      if (current) setReady(true);
    });
    return () => {
      current = false;
    };
  }, []);
  return ready;
}

/**
 * The root of every route: the start-up screen until the session is restored, the fonts
 * are in and the wordmark has settled; then the route's screen. Keeps the window title.
 */
export function RootLayout() {
  const sessionReady = useIsAuthReady();
  const fontsReady = useFontsReady();
  const [logoSettled, setLogoSettled] = useState(false);
  const { pathname } = useLocation();

  useEffect(() => {
    document.title = windowTitle(pathname);
  }, [pathname]);

  if (!sessionReady || !fontsReady || !logoSettled) {
    return (
      <StartupScreen
        onSettled={() => {
          setLogoSettled(true);
        }}
      />
    );
  }
  // Screens outside the frame whose code arrives on demand take the whole window meanwhile.
  return (
    <ScreenBoundary placement="window">
      <Outlet />
    </ScreenBoundary>
  );
}
