/**
 * The vocabulary of what a staff member may do: the permission keys the backend checks,
 * their labels as the staff screens show them, and the roles that stand for a set of them.
 */

export type PermissionKey =
  | 'manage_orders'
  | 'manage_inventory'
  | 'view_customers'
  | 'manage_customers'
  | 'view_analytics'
  | 'manage_payouts'
  | 'manage_settings'
  | 'manage_staff';

export type HasPermission = (key: PermissionKey) => boolean;

/** Labels in display order. `manage_customers` is honoured where the console offers customers, though no role grants it today. */
export const PERMISSION_LABELS: Readonly<Record<PermissionKey, string>> = {
  manage_orders: 'Manage orders',
  manage_inventory: 'Manage inventory',
  view_customers: 'View customers',
  manage_customers: 'Manage customers',
  view_analytics: 'View analytics',
  manage_payouts: 'Manage payouts',
  manage_settings: 'Manage settings',
  manage_staff: 'Manage staff',
};

export function isPermissionKey(value: string): value is PermissionKey {
  return Object.hasOwn(PERMISSION_LABELS, value);
}

const ROLE_LABELS: Readonly<Record<string, string>> = {
  admin: 'Admin',
  manager: 'Manager',
  staff: 'Staff',
};

/** "Manage orders", "Manage orders or View customers", ...: any one of the keys will do. */
export function permissionChoiceText(keys: readonly PermissionKey[]): string {
  return keys.map((key) => PERMISSION_LABELS[key]).join(' or ');
}

function joinedList(words: readonly string[]): string {
  if (words.length <= 1) return words.join('');
  return `${words.slice(0, -1).join(', ')} and ${words[words.length - 1] ?? ''}`;
}

/**
 * What follows "You've been invited as " on an invitation: the role's label, or for a
 * custom role what the member will be able to do, so that nobody reads "as custom".
 */
export function invitedAsText(role: unknown, permissions?: unknown): string {
  const key = typeof role === 'string' ? role.trim().toLowerCase() : '';
  const label = ROLE_LABELS[key];
  if (label !== undefined) return label;
  const granted = Array.isArray(permissions)
    ? permissions.filter(
        (entry): entry is PermissionKey => typeof entry === 'string' && isPermissionKey(entry),
      )
    : [];
  if (granted.length === 0) return 'a team member with custom permissions';
  const ordered = (Object.keys(PERMISSION_LABELS) as PermissionKey[]).filter((entry) =>
    granted.includes(entry),
  );
  return `a team member who can ${joinedList(ordered.map((entry) => PERMISSION_LABELS[entry].toLowerCase()))}`;
}
