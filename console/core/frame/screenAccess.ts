/**
 * Which permission each screen of the console needs to open, and which to change what it
 * shows. Screens ask this map when they open so that a member learns at once what they may
 * not do there, instead of meeting a refusal from the backend at the end of their work.
 * The backend checks every request itself; this map only keeps the console in step with it.
 */
import { pathSegments } from './pathSegments';
import { SETTINGS_SECTIONS, type HasPermission, type PermissionKey } from './permissions';
import { permissionChoiceText } from '../session/staffPermissions';

export interface ScreenAccessRule {
  /**
   * Router path without group segments: ":name" stands for one segment, a last "*" for
   * the path itself and anything below it.
   */
  path: string;
  /** Any one of these opens the screen; an empty list lets every member open it. */
  open: readonly PermissionKey[];
  /** Any one of these lets the member change what the screen shows. */
  write: readonly PermissionKey[];
  /** What the screen shows, for the notices: "these templates", "orders". */
  subject: string;
  /** How the notices refer back to the subject. */
  pronoun: 'them' | 'it';
}

const EVERYONE: readonly PermissionKey[] = [];
const ORDERS: readonly PermissionKey[] = ['manage_orders'];
const INVENTORY: readonly PermissionKey[] = ['manage_inventory'];
const CUSTOMERS: readonly PermissionKey[] = ['view_customers', 'manage_customers'];
const SETTINGS: readonly PermissionKey[] = ['manage_settings'];
const ANALYTICS: readonly PermissionKey[] = ['view_analytics'];

function rule(
  path: string,
  open: readonly PermissionKey[],
  write: readonly PermissionKey[],
  subject: string,
  pronoun: 'them' | 'it' = 'them',
): ScreenAccessRule {
  return { path, open, write, subject, pronoun };
}

/** Each settings section opens, and saves, with the permission that lists it. */
const SETTINGS_RULES: readonly ScreenAccessRule[] = SETTINGS_SECTIONS.flatMap((section) => {
  const keys = section.permission === null ? EVERYONE : [section.permission];
  const subject = `the ${section.label} settings`;
  const rules = [rule(`/settings/${section.key}/*`, keys, keys, subject)];
  // Buying a domain belongs to the domains section.
  if (section.key === 'domains') rules.push(rule('/settings/domains-buy', keys, keys, subject));
  return rules;
});

/** First match wins: the more particular paths come before the ones they sit under. */
export const SCREEN_ACCESS_RULES: readonly ScreenAccessRule[] = [
  rule('/', EVERYONE, EVERYONE, 'the home screen'),
  rule('/account', EVERYONE, EVERYONE, 'your account'),
  rule('/notifications', EVERYONE, EVERYONE, 'your notifications'),

  // Orders and selling.
  rule('/orders', ORDERS, ORDERS, 'orders'),
  rule('/archived-orders', ORDERS, ORDERS, 'archived orders'),
  rule('/order/:id', ORDERS, ORDERS, 'orders'),
  rule('/create-order', ORDERS, ORDERS, 'orders'),
  rule('/drafts', ORDERS, ORDERS, 'draft orders'),
  rule('/abandoned-checkouts', ORDERS, ORDERS, 'abandoned checkouts'),
  rule('/pos', ORDERS, ORDERS, 'the point of sale'),

  // Catalogue and stock. Suppliers, purchase orders, collections and price lists can be
  // read by every member; products and stock movements are the inventory team's.
  rule('/products', INVENTORY, INVENTORY, 'products'),
  rule('/product/*', INVENTORY, INVENTORY, 'products'),
  rule('/inventory', INVENTORY, INVENTORY, 'stock levels'),
  rule('/transfers/*', INVENTORY, INVENTORY, 'transfers'),
  rule('/purchase-orders/*', EVERYONE, INVENTORY, 'purchase orders'),
  rule('/suppliers/*', EVERYONE, INVENTORY, 'suppliers'),
  rule('/collections/*', EVERYONE, INVENTORY, 'collections'),
  rule('/price-lists/*', EVERYONE, INVENTORY, 'price lists'),

  // Customers.
  rule('/customers/*', CUSTOMERS, CUSTOMERS, 'customers'),

  // Marketing: every member sees the campaigns; changing them is a store setting, except
  // gift cards, which are sold like orders.
  rule('/discounts/*', EVERYONE, SETTINGS, 'discounts'),
  rule('/vouchers/*', EVERYONE, SETTINGS, 'vouchers'),
  rule('/marketing/*', EVERYONE, SETTINGS, 'marketing', 'it'),
  rule('/gift-cards/*', EVERYONE, ORDERS, 'gift cards'),

  // Online store.
  rule('/online-store/*', EVERYONE, SETTINGS, 'the online store', 'it'),

  // Finance and analytics show the store's money.
  rule('/finance/*', ANALYTICS, ANALYTICS, 'finances'),
  rule('/analytics/*', ANALYTICS, ANALYTICS, 'analytics'),

  // Tools.
  rule('/tools', EVERYONE, EVERYONE, 'tools'),
  rule('/tools/order-printer/templates/new', SETTINGS, SETTINGS, 'print templates'),
  rule('/tools/order-printer/templates/*', EVERYONE, SETTINGS, 'these templates'),
  rule('/tools/order-printer', ORDERS, ORDERS, 'orders to print'),
  rule('/tools/invoices/*', ORDERS, ORDERS, 'invoices'),
  rule('/tools/:slug', EVERYONE, EVERYONE, 'this tool'),

  // Settings: the section list itself, then each section.
  rule('/settings', EVERYONE, EVERYONE, 'settings'),
  ...SETTINGS_RULES,
];

/** A path nothing names (the not-found screen) is open to everyone. */
const UNNAMED: ScreenAccessRule = rule('*', EVERYONE, EVERYONE, 'this page');

function matches(pattern: string, segments: readonly string[]): boolean {
  const parts = pathSegments(pattern);
  const anyBelow = parts[parts.length - 1] === '*';
  const fixed = anyBelow ? parts.slice(0, -1) : parts;
  if (anyBelow ? segments.length < fixed.length : segments.length !== fixed.length) return false;
  return fixed.every((part, index) => part.startsWith(':') || part === segments[index]);
}

/** The rule of a router path (a trailing slash or a query makes no difference). */
export function screenAccessRule(pathname: string): ScreenAccessRule {
  const segments = pathSegments(pathname.split(/[?#]/)[0] ?? '');
  return SCREEN_ACCESS_RULES.find((entry) => matches(entry.path, segments)) ?? UNNAMED;
}

function grants(keys: readonly PermissionKey[], hasPermission: HasPermission): boolean {
  return keys.length === 0 || keys.some((key) => hasPermission(key));
}

export interface ScreenAccess {
  canOpen: boolean;
  canWrite: boolean;
  /** What to tell the member at once, or null when nothing is withheld. */
  notice: string | null;
}

export function screenAccess(pathname: string, hasPermission: HasPermission): ScreenAccess {
  const entry = screenAccessRule(pathname);
  const canOpen = grants(entry.open, hasPermission);
  const canWrite = canOpen && grants(entry.write, hasPermission);
  const ask = (keys: readonly PermissionKey[]) =>
    `Ask the store owner for the ${permissionChoiceText(keys)} permission.`;
  let notice: string | null = null;
  if (!canOpen) notice = `You can't open ${entry.subject}. ${ask(entry.open)}`;
  else if (!canWrite)
    notice = `You can view ${entry.subject} but not change ${entry.pronoun}. ${ask(entry.write)}`;
  return { canOpen, canWrite, notice };
}

/** Whether a link to this path leads somewhere the member may open. */
export function canOpenPath(pathname: string, hasPermission: HasPermission): boolean {
  return screenAccess(pathname, hasPermission).canOpen;
}
