import { Menu as MenuIcon, Search } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Link, useLocation } from 'react-router';
import wordmarkUrl from '../../app/assets/kovrin-wordmark.svg';
import { IconButton } from '../../ui';
import { BottomTabs } from './BottomTabs';
import { FrameUnsavedBar } from './FrameUnsavedBar';
import { MorePanel } from './MorePanel';
import { NavDrawer } from './NavDrawer';
import { bottomTabsShown } from './narrowNavigation';
import { NarrowSearch } from './NarrowSearch';
import { NotificationButton } from './NotificationButton';
import { useDelayedNavigate } from './useDelayedNavigate';
import { useIsDirty } from './unsavedChangesStore';
import './NarrowFrame.css';

/** Panels close first; the chosen screen follows a moment later. */
export const PANEL_NAVIGATE_DELAY_MS = 100;

/** The phone and tablet frame: a compact top bar, the screen, and the tab bar. */
export function NarrowFrame({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const isDirty = useIsDirty();
  const navigateLater = useDelayedNavigate();
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const [moreOpen, setMoreOpen] = useState(false);
  const choose = (to: string) => {
    navigateLater(to, PANEL_NAVIGATE_DELAY_MS);
  };

  return (
    <div className="narrow-frame">
      <header className="narrow-frame__bar">
        <IconButton
          aria-label="Open menu"
          icon={<MenuIcon />}
          size="lg"
          onClick={() => {
            setDrawerOpen(true);
          }}
        />
        {isDirty ? (
          <FrameUnsavedBar compact className="narrow-frame__unsaved" />
        ) : (
          <Link to="/" className="narrow-frame__brand" aria-label="Kovrin, home">
            <img className="narrow-frame__wordmark" src={wordmarkUrl} alt="" />
          </Link>
        )}
        <IconButton
          aria-label="Search"
          icon={<Search />}
          size="lg"
          onClick={() => {
            setSearchOpen(true);
          }}
        />
        <NotificationButton />
      </header>
      <main className="narrow-frame__content app-frame__content" id="main-content">
        <div className="app-frame__page">{children}</div>
      </main>
      {bottomTabsShown(pathname) && (
        <BottomTabs
          onOpenMore={() => {
            setMoreOpen(true);
          }}
        />
      )}
      <NavDrawer open={drawerOpen} onOpenChange={setDrawerOpen} />
      <NarrowSearch open={searchOpen} onOpenChange={setSearchOpen} onChoose={choose} />
      <MorePanel open={moreOpen} onOpenChange={setMoreOpen} onChoose={choose} />
    </div>
  );
}
