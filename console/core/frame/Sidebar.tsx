import {
  ChartLine,
  House,
  LayoutGrid,
  Megaphone,
  Package,
  Percent,
  Settings,
  ShoppingBag,
  Store,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';
import { useState } from 'react';
import { Link, useLocation } from 'react-router';
import { useSeller, useStaff } from '../session/authStore';
import { cx } from '../../ui';
import { isTabAllowed } from './permissions';
import { usePinnedSlugs } from './pinnedToolsStore';
import { usePermissionCheck } from './usePermissionCheck';
import {
  isNavKeyActive,
  isSettingsActive,
  MY_ACCOUNT_PATH,
  SETTINGS_PATH,
  SIDEBAR_ITEMS,
  subItemsShown,
  type SidebarItem,
} from './sidebarNavigation';
import { StoreAvatar } from './StoreAvatar';
import { avatarUrl, fullName, signedInPerson, storeDisplayName } from './storeIdentity';
import { TOOL_ICONS } from './toolIcons';
import { pinnedTools } from './tools';
import './Sidebar.css';

const ITEM_ICONS: Readonly<Record<string, LucideIcon>> = {
  home: House,
  orders: ShoppingBag,
  products: Package,
  customers: Users,
  finance: Wallet,
  analytics: ChartLine,
  marketing: Megaphone,
  discounts: Percent,
  'online-store': Store,
  tools: LayoutGrid,
};

/** The wide frame's navigation column. */
export function Sidebar() {
  const { pathname } = useLocation();
  const hasPermission = usePermissionCheck();
  const staff = useStaff();
  const seller = useSeller();
  const pinned = usePinnedSlugs();
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());

  const items = SIDEBAR_ITEMS.filter(
    (item) => item.tab === undefined || isTabAllowed(item.tab, hasPermission),
  );
  const person = signedInPerson(seller, staff);
  const personName = fullName(person) || storeDisplayName(seller);
  const toggle = (key: string) => {
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  };

  return (
    <nav className="sidebar" aria-label="Main">
      <div className="sidebar__scroll">
        <ul className="sidebar__list">
          {items.map((item) => (
            <SidebarEntry
              key={item.key}
              item={item}
              pathname={pathname}
              expanded={expanded.has(item.key)}
              onToggle={() => {
                toggle(item.key);
              }}
            />
          ))}
          {pinnedTools(pinned).map((tool) => {
            const Icon = TOOL_ICONS[tool.icon];
            const active = isNavKeyActive(tool.slug, pathname);
            return (
              <li key={tool.slug}>
                <Link
                  to={tool.href}
                  className={cx('sidebar__item', active && 'sidebar__item--active')}
                  aria-current={active ? 'page' : undefined}
                >
                  <Icon className="sidebar__icon" aria-hidden="true" />
                  <span className="sidebar__label">{tool.name}</span>
                </Link>
              </li>
            );
          })}
        </ul>
      </div>
      <div className="sidebar__footer">
        <Link
          to={SETTINGS_PATH}
          className={cx('sidebar__item', isSettingsActive(pathname) && 'sidebar__item--active')}
          aria-current={isSettingsActive(pathname) ? 'page' : undefined}
        >
          <Settings className="sidebar__icon" aria-hidden="true" />
          <span className="sidebar__label">Settings</span>
        </Link>
        <Link
          to={MY_ACCOUNT_PATH}
          className="sidebar__user"
          aria-label={`My account: ${personName}`}
        >
          <StoreAvatar name={personName} imageUrl={avatarUrl(person)} size="md" />
          <span className="sidebar__user-name">{personName}</span>
        </Link>
      </div>
    </nav>
  );
}

function SidebarEntry({
  item,
  pathname,
  expanded,
  onToggle,
}: {
  item: SidebarItem;
  pathname: string;
  expanded: boolean;
  onToggle: () => void;
}) {
  const Icon = ITEM_ICONS[item.key] ?? LayoutGrid;
  const active = isNavKeyActive(item.key, pathname);
  const hasSubItems = item.subItems.length > 0;
  const shown = subItemsShown(item, pathname, expanded);
  const subListId = `sidebar-sub-${item.key}`;
  return (
    <li>
      {item.section !== undefined && <p className="sidebar__section">{item.section}</p>}
      <Link
        to={item.to}
        className={cx('sidebar__item', active && 'sidebar__item--active')}
        aria-current={active ? 'page' : undefined}
        aria-expanded={hasSubItems ? shown : undefined}
        aria-controls={hasSubItems && shown ? subListId : undefined}
        onClick={hasSubItems ? onToggle : undefined}
      >
        <Icon className="sidebar__icon" aria-hidden="true" />
        <span className="sidebar__label">{item.label}</span>
      </Link>
      {shown && (
        <ul id={subListId} className="sidebar__sub-list">
          {item.subItems.map((sub) => {
            const subActive = isNavKeyActive(sub.key, pathname);
            return (
              <li key={sub.key}>
                <Link
                  to={sub.to}
                  className={cx('sidebar__sub-item', subActive && 'sidebar__sub-item--active')}
                  aria-current={subActive ? 'page' : undefined}
                >
                  {sub.label}
                </Link>
              </li>
            );
          })}
        </ul>
      )}
    </li>
  );
}
