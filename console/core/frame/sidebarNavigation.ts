/**
 * The wide frame's sidebar: its items, their sub-items, and the rule that marks an entry
 * as the current one.
 */
import { isHomePath, lastSegment, pathSegments } from './pathSegments';
import type { TabKey } from './permissions';

export interface NavLink {
  /** What the active-item rule matches against the path. */
  key: string;
  label: string;
  to: string;
}

export interface SidebarItem extends NavLink {
  subItems: readonly NavLink[];
  /** A heading printed above the item. */
  section?: string;
  /** The tab this item stands for, when it is one that permissions can hide. */
  tab?: TabKey;
}

export const HOME_KEY = 'home';
export const TOOLS_KEY = 'tools';

function subLinks(base: string, entries: readonly (readonly [string, string])[]): NavLink[] {
  return entries.map(([slug, label]) => ({ key: slug, label, to: `${base}/${slug}` }));
}

export const PRODUCT_SUB_ITEMS: readonly NavLink[] = subLinks('', [
  ['collections', 'Collections'],
  ['inventory', 'Inventory'],
  ['transfers', 'Transfers'],
  ['price-lists', 'Price lists'],
  ['purchase-orders', 'Purchase orders'],
  ['suppliers', 'Suppliers'],
  ['gift-cards', 'Gift cards'],
  ['vouchers', 'Vouchers'],
]);

export const ANALYTICS_SUB_ITEMS: readonly NavLink[] = subLinks('/analytics', [
  ['live', 'Live'],
  ['traffic', 'Traffic'],
  ['behavior', 'Behavior'],
  ['sales', 'Sales'],
]);

export const MARKETING_SUB_ITEMS: readonly NavLink[] = subLinks('/marketing', [
  ['share-links', 'Share Links'],
  ['promotions', 'Promotions'],
  ['programs', 'Programs'],
]);

/** Keyed by the whole "online-store/…" part, since "pages" or "files" alone say little. */
export const ONLINE_STORE_SUB_ITEMS: readonly NavLink[] = (
  [
    ['themes', 'Themes'],
    ['files', 'Files'],
    ['pages', 'Pages'],
    ['navigation', 'Navigation'],
    ['preferences', 'Preferences'],
  ] as const
).map(([slug, label]) => ({
  key: `online-store/${slug}`,
  label,
  to: `/online-store/${slug}`,
}));

export const SIDEBAR_ITEMS: readonly SidebarItem[] = [
  { key: HOME_KEY, label: 'Home', to: '/', subItems: [], tab: 'index' },
  {
    key: 'orders',
    label: 'Orders',
    to: '/orders',
    tab: 'orders',
    subItems: subLinks('', [
      ['drafts', 'Drafts'],
      ['abandoned-checkouts', 'Abandoned checkouts'],
      ['archived-orders', 'Archived'],
    ]),
  },
  {
    key: 'products',
    label: 'Products',
    to: '/products',
    tab: 'products',
    subItems: PRODUCT_SUB_ITEMS,
  },
  { key: 'customers', label: 'Customers', to: '/customers', tab: 'customers', subItems: [] },
  {
    key: 'finance',
    label: 'Finances',
    to: '/finance',
    subItems: subLinks('/finance', [
      ['transactions', 'Transactions'],
      ['reports', 'Reports'],
    ]),
  },
  { key: 'analytics', label: 'Analytics', to: '/analytics', subItems: ANALYTICS_SUB_ITEMS },
  { key: 'marketing', label: 'Marketing', to: '/marketing', subItems: MARKETING_SUB_ITEMS },
  { key: 'discounts', label: 'Discounts', to: '/discounts', subItems: [] },
  {
    key: 'online-store',
    label: 'Online Store',
    to: '/online-store/themes',
    section: 'SALES CHANNELS',
    subItems: ONLINE_STORE_SUB_ITEMS,
  },
  { key: TOOLS_KEY, label: 'Browse tools', to: '/tools', section: 'TOOLS', subItems: [] },
];

export const SETTINGS_PATH = '/settings';
export const MY_ACCOUNT_PATH = '/settings/myaccount';

/**
 * The active-item rule. Home only on the home paths; "Browse tools" when the path ends in
 * "tools" (so a tool's own page lights the tool, not the catalogue); a key with a slash
 * when the path contains it; any other key when it is one of the path's segments.
 */
export function isNavKeyActive(key: string, pathname: string): boolean {
  if (key === HOME_KEY) return isHomePath(pathname);
  if (key === TOOLS_KEY) return lastSegment(pathname) === TOOLS_KEY;
  if (key.includes('/')) return pathname.includes(key);
  return pathSegments(pathname).includes(key);
}

/** Sub-items show while toggled open, and while the item or one of them is current. */
export function subItemsShown(item: SidebarItem, pathname: string, expanded: boolean): boolean {
  if (item.subItems.length === 0) return false;
  return (
    expanded ||
    isNavKeyActive(item.key, pathname) ||
    item.subItems.some((sub) => isNavKeyActive(sub.key, pathname))
  );
}

/** "Settings" is current anywhere under it, the user's own account included. */
export function isSettingsActive(pathname: string): boolean {
  return pathname.includes('settings');
}
