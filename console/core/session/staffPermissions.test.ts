import { describe, expect, it } from 'vitest';
import { invitedAsText } from './staffPermissions';

describe('the role an invitation names', () => {
  it.each([
    ['admin', undefined, 'Admin'],
    ['Manager', undefined, 'Manager'],
    ['staff', ['manage_orders'], 'Staff'],
    [
      'custom',
      ['view_customers', 'manage_orders'],
      'a team member who can manage orders and view customers',
    ],
    [
      'custom',
      ['manage_staff', 'manage_orders', 'view_analytics'],
      'a team member who can manage orders, view analytics and manage staff',
    ],
    ['custom', ['manage_orders', 'launch_rockets'], 'a team member who can manage orders'],
    ['custom', undefined, 'a team member with custom permissions'],
    [undefined, undefined, 'a team member with custom permissions'],
  ])('%s with %j reads "%s"', (role, permissions, text) => {
    expect(invitedAsText(role, permissions)).toBe(text);
  });
});
