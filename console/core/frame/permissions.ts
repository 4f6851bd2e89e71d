/**
 * Which tabs and settings sections a session may see. The owner holds every permission;
 * a staff member only those its record lists, so every rule here asks the session's
 * `hasPermission` rather than looking at roles.
 */
import { pathSegments } from './pathSegments';

import type { HasPermission, PermissionKey } from '../session/staffPermissions';

export type { HasPermission, PermissionKey } from '../session/staffPermissions';

/** The tab group's screens that navigation offers. */
export type TabKey = 'index' | 'orders' | 'products' | 'customers';

/** A tab is offered when the session holds any one of its keys; no keys means everyone. */
const TAB_PERMISSIONS: Readonly<Record<TabKey, readonly PermissionKey[]>> = {
  index: [],
  orders: ['manage_orders'],
  products: ['manage_inventory'],
  customers: ['view_customers', 'manage_customers'],
};

/** The till rings up sales and records orders, so it asks for `manage_orders`. */
export function canUseTill(hasPermission: HasPermission): boolean {
  return hasPermission('manage_orders');
}

export function isTabAllowed(tab: TabKey, hasPermission: HasPermission): boolean {
  const keys = TAB_PERMISSIONS[tab];
  return keys.length === 0 || keys.some((key) => hasPermission(key));
}

export interface SettingsSection {
  /** The path segment under /settings. */
  key: string;
  label: string;
  /** Null: every session sees it. */
  permission: PermissionKey | null;
  /**
   * Whether the section has its screen yet; Settings never opens on one that only says
   * it is coming. A section's screen turns this on when it lands in the route table.
   */
  built: boolean;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { key: 'general', label: 'General', permission: 'manage_settings', built: false },
  { key: 'users', label: 'Users', permission: 'manage_staff', built: false },
  { key: 'payments', label: 'Payments', permission: 'manage_payouts', built: false },
  { key: 'verification', label: 'Verification', permission: 'manage_payouts', built: false },
  { key: 'checkout', label: 'Checkout', permission: 'manage_settings', built: false },
  { key: 'customers', label: 'Customers', permission: 'view_customers', built: false },
  { key: 'notifications', label: 'Notifications', permission: 'manage_settings', built: true },
  {
    key: 'whatsapp-recipients',
    label: 'WhatsApp recipients',
    permission: 'manage_settings',
    built: false,
  },
  { key: 'shipping', label: 'Shipping and delivery', permission: 'manage_settings', built: false },
  { key: 'locations', label: 'Locations', permission: 'manage_settings', built: false },
  {
    key: 'channels',
    label: 'Channels & Integrations',
    permission: 'manage_settings',
    built: false,
  },
  { key: 'domains', label: 'Domains', permission: 'manage_settings', built: false },
  { key: 'policies', label: 'Policies', permission: 'manage_settings', built: false },
  { key: 'printer', label: 'Receipt printer', permission: 'manage_settings', built: true },
  { key: 'myaccount', label: 'My Account', permission: null, built: false },
];

export const DEFAULT_SETTINGS_SECTION = 'general';
export const MY_ACCOUNT_SECTION = 'myaccount';

export function visibleSettingsSections(hasPermission: HasPermission): SettingsSection[] {
  return SETTINGS_SECTIONS.filter(
    (section) => section.permission === null || hasPermission(section.permission),
  );
}

/**
 * The section a settings path belongs to: "myaccount" when the path has that segment,
 * else the first segment that names a section, else "general".
 */
export function currentSettingsSection(pathname: string): string {
  const segments = pathSegments(pathname);
  if (segments.includes(MY_ACCOUNT_SECTION)) return MY_ACCOUNT_SECTION;
  const keys = new Set(SETTINGS_SECTIONS.map((section) => section.key));
  return segments.find((segment) => keys.has(segment)) ?? DEFAULT_SETTINGS_SECTION;
}

/**
 * Whether the session may open a settings path. Paths that belong to no section (the
 * list itself, a domain purchase) follow the section they sit under.
 */
export function isSettingsPathAllowed(pathname: string, hasPermission: HasPermission): boolean {
  const segments = pathSegments(pathname);
  const sectionKey = segments[0] === 'settings' ? segments[1] : undefined;
  if (sectionKey === undefined) return true;
  const key = sectionKey === 'domains-buy' ? 'domains' : sectionKey;
  const section = SETTINGS_SECTIONS.find((candidate) => candidate.key === key);
  return section === undefined || section.permission === null || hasPermission(section.permission);
}

/**
 * Where /settings leads on a wide window: the first section, in list order, that the
 * session may open and that has its screen; null when there is none.
 */
export function firstSettingsSection(hasPermission: HasPermission): string | null {
  return visibleSettingsSections(hasPermission).find((section) => section.built)?.key ?? null;
}
