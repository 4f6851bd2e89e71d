import { ArrowLeft, ChevronRight, LogOut, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Link, Navigate, Outlet, useLocation, useNavigate } from 'react-router';
import { useSeller } from '../session/authStore';
import { PERMISSION_LABELS } from '../session/staffPermissions';
import { useSignOut } from '../session/useSignOut';
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';
import { Button, cx, IconButton } from '../../ui';
import { APP_VERSION_LINE } from './appVersion';
import { usesWideFrame } from './layoutClass';
import { pathSegments } from './pathSegments';
import {
  currentSettingsSection,
  firstSettingsSection,
  isSettingsPathAllowed,
  visibleSettingsSections,
} from './permissions';
import { ScreenBoundary } from './ScreenBoundary';
import { SETTINGS_PATH } from './sidebarNavigation';
import { storeAddress, storeDisplayName } from './storeIdentity';
import { useLayoutClass } from './useLayoutClass';
import { usePermissionCheck } from './usePermissionCheck';
import './SettingsFrame.css';

/** How long the wide settings panel takes to leave before the window goes back. */
export const SETTINGS_EXIT_MS = 280;

/** Whether the browser history holds a page of this console to go back to. */
function canGoBack(): boolean {
  const state: unknown = window.history.state;
  return (
    typeof state === 'object' &&
    state !== null &&
    'idx' in state &&
    typeof state.idx === 'number' &&
    state.idx > 0
  );
}

/**
 * The settings screens' shared frame: the section list with the store's name and address,
 * and the chosen section beside it (wide) or on its own page (narrow).
 */
export function SettingsFrame() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const wide = usesWideFrame(useLayoutClass());
  const hasPermission = usePermissionCheck();
  const [leaving, setLeaving] = useState(false);
  const exitTimer = useRef<TimerId | null>(null);
  const atList = pathSegments(pathname).length === 1;

  useEffect(
    () => () => {
      cancelTimer(exitTimer.current);
    },
    [],
  );

  const close = () => {
    const leave = () => {
      if (canGoBack()) void navigate(-1);
      else void navigate('/', { replace: true });
    };
    if (!wide) {
      leave();
      return;
    }
    setLeaving(true);
    cancelTimer(exitTimer.current);
    exitTimer.current = startTimer(SETTINGS_EXIT_MS, leave);
  };

  // Settings opens on a section with a screen of its own, never on one still to come.
  const landing = firstSettingsSection(hasPermission);
  const landingPath = landing === null ? SETTINGS_PATH : `${SETTINGS_PATH}/${landing}`;
  if (!isSettingsPathAllowed(pathname, hasPermission)) {
    return <Navigate to={landingPath} replace />;
  }
  if (wide && atList && landing !== null) {
    return <Navigate to={landingPath} replace />;
  }

  if (!wide) {
    return atList ? (
      <div className="settings-frame settings-frame--narrow">
        <SectionList onClose={close} replace={false} />
      </div>
    ) : (
      <div className="settings-frame settings-frame--narrow">
        <div className="settings-frame__back">
          <Link to={SETTINGS_PATH} className="settings-frame__back-link">
            <ArrowLeft aria-hidden="true" />
            Settings
          </Link>
        </div>
        <div className="settings-frame__page">
          <SectionOutlet />
        </div>
      </div>
    );
  }

  return (
    <div
      className={cx('settings-frame settings-frame--wide', leaving && 'settings-frame--leaving')}
    >
      <SectionList onClose={close} replace />
      <div className="settings-frame__page">{atList ? <NoSectionToOpen /> : <SectionOutlet />}</div>
    </div>
  );
}

/** Beside the list on a wide window when none of the member's sections has a screen yet. */
function NoSectionToOpen() {
  return (
    <div className="settings-frame__none" role="status">
      <p className="settings-frame__none-title">No settings are open to you yet.</p>
      <p className="settings-frame__none-text">
        Ask the store owner for the {PERMISSION_LABELS.manage_settings} permission to change the
        store&apos;s settings.
      </p>
    </div>
  );
}

/** The chosen section, whose code may arrive on demand beside the list. */
function SectionOutlet() {
  return (
    <ScreenBoundary placement="section">
      <Outlet />
    </ScreenBoundary>
  );
}

/**
 * The section list. Signing out here needs no closing of its own: the signed-in area
 * turns into the sign-in screen as soon as the session ends.
 */
function SectionList({ onClose, replace }: { onClose: () => void; replace: boolean }) {
  const { pathname } = useLocation();
  const seller = useSeller();
  const hasPermission = usePermissionCheck();
  const { requestSignOut, signingOut, dialogs } = useSignOut();
  const current = currentSettingsSection(pathname);
  const atList = pathSegments(pathname).length === 1;
  const sections = visibleSettingsSections(hasPermission);
  const address = storeAddress(seller);

  return (
    <aside className="settings-list" aria-label="Settings">
      <div className="settings-list__header">
        <div className="settings-list__store">
          <p className="settings-list__name">{storeDisplayName(seller)}</p>
          {address !== '' && <p className="settings-list__address">{address}</p>}
        </div>
        <IconButton aria-label="Close settings" icon={<X />} size="lg" onClick={onClose} />
      </div>
      <nav aria-label="Settings sections">
        <ul className="settings-list__sections">
          {sections.map((section) => {
            const active = !atList && section.key === current;
            return (
              <li key={section.key}>
                <Link
                  to={`${SETTINGS_PATH}/${section.key}`}
                  replace={replace}
                  className={cx('settings-list__link', active && 'settings-list__link--active')}
                  aria-current={active ? 'page' : undefined}
                >
                  <span>{section.label}</span>
                  <ChevronRight className="settings-list__chevron" aria-hidden="true" />
                </Link>
              </li>
            );
          })}
        </ul>
      </nav>
      <div className="settings-list__footer">
        <Button
          variant="ghost"
          icon={<LogOut />}
          loading={signingOut}
          className="settings-list__logout"
          onClick={requestSignOut}
        >
          Log out
        </Button>
        <p className="settings-list__version">{APP_VERSION_LINE}</p>
      </div>
      {dialogs}
    </aside>
  );
}
