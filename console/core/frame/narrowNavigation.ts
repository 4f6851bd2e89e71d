/**
 * The narrow frame's navigation: the bottom tabs and which one is current, the "More"
 * button's label, the drawer's links for the current section, and the "More" panel.
 */
import { isHomePath, pathSegments } from './pathSegments';
import type { TabKey } from './permissions';
import {
  ANALYTICS_SUB_ITEMS,
  MARKETING_SUB_ITEMS,
  ONLINE_STORE_SUB_ITEMS,
  PRODUCT_SUB_ITEMS,
  type NavLink,
} from './sidebarNavigation';

export type NarrowTab = TabKey | 'more';

export interface BottomTab {
  tab: TabKey;
  label: string;
  to: string;
  /** Path segments that make this tab current. */
  keys: readonly string[];
}

const PRODUCT_KEYS: readonly string[] = [
  'products',
  'product',
  'collections',
  'inventory',
  'transfers',
  'price-lists',
  'purchase-orders',
  'suppliers',
  'gift-cards',
  'vouchers',
];

export const BOTTOM_TABS: readonly BottomTab[] = [
  { tab: 'index', label: 'Home', to: '/', keys: [] },
  {
    tab: 'orders',
    label: 'Orders',
    to: '/orders',
    keys: ['orders', 'drafts', 'abandoned-checkouts', 'order', 'create-order'],
  },
  {
    tab: 'products',
    label: 'Products',
    to: '/products',
    keys: PRODUCT_KEYS,
  },
  { tab: 'customers', label: 'Customers', to: '/customers', keys: ['customers'] },
];

const MORE_KEYS: readonly string[] = [
  'pos',
  'finance',
  'transactions',
  'analytics',
  'marketing',
  'discounts',
  'online-store',
  'settings',
  'account',
  'tools',
];

/**
 * The bottom tab that is current for a path, or null when none is (an archived order
 * list, say). "More" is asked first so that a settings page about customers is not
 * taken for the Customers tab.
 */
export function currentNarrowTab(pathname: string): NarrowTab | null {
  if (isHomePath(pathname)) return 'index';
  const segments = pathSegments(pathname);
  if (segments.some((segment) => MORE_KEYS.includes(segment))) return 'more';
  const match = BOTTOM_TABS.find((candidate) =>
    candidate.keys.some((key) => segments.includes(key)),
  );
  return match?.tab ?? null;
}

/** The fifth button names the area it stands for while one of two areas is open. */
export function moreButtonLabel(pathname: string): string {
  const segments = pathSegments(pathname);
  if (segments.includes('finance') || segments.includes('transactions')) return 'Finances';
  if (segments.includes('account')) return 'Store';
  return 'More';
}

/** Settings screens have their own list and close button; the tabs stay out of the way. */
export function bottomTabsShown(pathname: string): boolean {
  return !pathSegments(pathname).includes('settings');
}

export interface DrawerSection {
  title: string;
  links: readonly NavLink[];
}

const DRAWER_SECTIONS: readonly (DrawerSection & { keys: readonly string[] })[] = [
  {
    title: 'Orders',
    keys: ['orders', 'drafts', 'abandoned-checkouts', 'archived-orders', 'order', 'create-order'],
    links: [
      { key: 'drafts', label: 'Drafts', to: '/drafts' },
      { key: 'abandoned-checkouts', label: 'Abandoned checkouts', to: '/abandoned-checkouts' },
    ],
  },
  {
    title: 'Products',
    keys: PRODUCT_KEYS,
    links: PRODUCT_SUB_ITEMS,
  },
  {
    title: 'Customers',
    keys: ['customers'],
    links: [{ key: 'segments', label: 'Segments', to: '/customers/segments' }],
  },
  {
    title: 'Finances',
    keys: ['finance', 'transactions', 'reports'],
    links: [{ key: 'transactions', label: 'Transactions', to: '/finance/transactions' }],
  },
  { title: 'Analytics', keys: ['analytics'], links: ANALYTICS_SUB_ITEMS },
  { title: 'Marketing', keys: ['marketing'], links: MARKETING_SUB_ITEMS },
  { title: 'Online Store', keys: ['online-store'], links: ONLINE_STORE_SUB_ITEMS },
];

/** The drawer's links for the section the path is in; null outside those sections. */
export function drawerSection(pathname: string): DrawerSection | null {
  const segments = pathSegments(pathname);
  if (segments.includes('settings')) return null;
  const match = DRAWER_SECTIONS.find((section) =>
    section.keys.some((key) => segments.includes(key)),
  );
  return match === undefined ? null : { title: match.title, links: match.links };
}

export interface MorePanelEntry {
  label: string;
  to: string;
  /** Printed above the entry. */
  section?: string;
}

export const MORE_PANEL_ENTRIES: readonly MorePanelEntry[] = [
  { label: 'Finances', to: '/finance' },
  { label: 'Analytics', to: '/analytics' },
  { label: 'Marketing', to: '/marketing' },
  { label: 'Discounts', to: '/discounts' },
  { label: 'Online Store', to: '/online-store/themes', section: 'SALES CHANNELS' },
  { label: 'Point of Sale', to: '/pos' },
];
