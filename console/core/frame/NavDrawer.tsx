import { ChevronRight, Settings } from 'lucide-react';
import { Link, useLocation } from 'react-router';
import { cx, Drawer } from '../../ui';
import { drawerSection } from './narrowNavigation';
import { isNavKeyActive, SETTINGS_PATH } from './sidebarNavigation';
import './NavDrawer.css';

export interface NavDrawerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The narrow frame's menu: the current section's pages, and the way to settings. */
export function NavDrawer({ open, onOpenChange }: NavDrawerProps) {
  const { pathname } = useLocation();
  const section = drawerSection(pathname);
  const close = () => {
    onOpenChange(false);
  };
  return (
    <Drawer
      open={open}
      onOpenChange={onOpenChange}
      side="left"
      title={section?.title ?? 'Menu'}
      className="nav-drawer"
    >
      <nav className="nav-drawer__nav" aria-label="Menu">
        {section !== null && (
          <ul className="nav-drawer__list">
            {section.links.map((link) => {
              const active = isNavKeyActive(link.key, pathname);
              return (
                <li key={link.key}>
                  <Link
                    to={link.to}
                    className={cx('nav-drawer__link', active && 'nav-drawer__link--active')}
                    aria-current={active ? 'page' : undefined}
                    onClick={close}
                  >
                    <span>{link.label}</span>
                    <ChevronRight className="nav-drawer__chevron" aria-hidden="true" />
                  </Link>
                </li>
              );
            })}
          </ul>
        )}
        <Link to={SETTINGS_PATH} className="nav-drawer__link nav-drawer__settings" onClick={close}>
          <span className="nav-drawer__settings-label">
            <Settings className="nav-drawer__icon" aria-hidden="true" />
            Settings
          </span>
          <ChevronRight className="nav-drawer__chevron" aria-hidden="true" />
        </Link>
      </nav>
      <p className="nav-drawer__hint">Use the tabs below to navigate</p>
    </Drawer>
  );
}
