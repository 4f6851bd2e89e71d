import {
  Ellipsis,
  House,
  Package,
  ShoppingBag,
  Store,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { Link, useLocation } from 'react-router';
import { cx } from '../../ui';
import { BOTTOM_TABS, currentNarrowTab, moreButtonLabel } from './narrowNavigation';
import { isTabAllowed, type TabKey } from './permissions';
import { usePermissionCheck } from './usePermissionCheck';
import './BottomTabs.css';

const TAB_ICONS: Readonly<Record<TabKey, LucideIcon>> = {
  index: House,
  orders: ShoppingBag,
  products: Package,
  customers: Users,
};

const MORE_ICONS: Readonly<Record<string, LucideIcon>> = {
  More: Ellipsis,
  Finances: Wallet,
  Store,
};

/** The narrow frame's tab bar: the tabs the session may open, and "More". */
export function BottomTabs({ onOpenMore }: { onOpenMore: () => void }) {
  const { pathname } = useLocation();
  const hasPermission = usePermissionCheck();
  const current = currentNarrowTab(pathname);
  const moreLabel = moreButtonLabel(pathname);
  const MoreIcon = MORE_ICONS[moreLabel] ?? Ellipsis;
  const moreCurrent = current === 'more';

  return (
    <nav className="bottom-tabs" aria-label="Tabs">
      {BOTTOM_TABS.filter((tab) => isTabAllowed(tab.tab, hasPermission)).map((tab) => {
        const Icon = TAB_ICONS[tab.tab];
        const active = current === tab.tab;
        return (
          <Link
            key={tab.tab}
            to={tab.to}
            className={cx('bottom-tabs__tab', active && 'bottom-tabs__tab--active')}
            aria-current={active ? 'page' : undefined}
          >
            <Icon className="bottom-tabs__icon" aria-hidden="true" />
            <span className="bottom-tabs__label">{tab.label}</span>
          </Link>
        );
      })}
      <button
        type="button"
        className={cx('bottom-tabs__tab', moreCurrent && 'bottom-tabs__tab--active')}
        aria-label={moreLabel === 'More' ? 'More options' : `${moreLabel}, more options`}
        aria-haspopup="dialog"
        aria-current={moreCurrent ? 'page' : undefined}
        onClick={onOpenMore}
      >
        <MoreIcon className="bottom-tabs__icon" aria-hidden="true" />
        <span className="bottom-tabs__label">{moreLabel}</span>
      </button>
    </nav>
  );
}
