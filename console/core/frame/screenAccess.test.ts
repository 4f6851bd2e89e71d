import { describe, expect, it } from 'vitest';
import type { HasPermission, PermissionKey } from './permissions';
import { canOpenPath, screenAccess, screenAccessRule } from './screenAccess';

const OWNER = null;
const CASHIER: PermissionKey[] = ['manage_orders'];
const STOCKIST: PermissionKey[] = ['manage_inventory'];
const CLERK: PermissionKey[] = ['view_customers'];

/** The owner holds every key; a staff member only its own. */
function session(keys: PermissionKey[] | null): HasPermission {
  return (key) => keys === null || keys.includes(key);
}

describe('the screen permission map', () => {
  it.each([
    // path, session, may open, may change
    ['/', CASHIER, true, true],
    ['/orders', CASHIER, true, true],
    ['/orders', STOCKIST, false, false],
    ['/order/65a1b2c3d4e5f60718293a4b', STOCKIST, false, false],
    ['/archived-orders', CLERK, false, false],
    ['/pos', CASHIER, true, true],
    ['/products', CASHIER, false, false],
    ['/product/add', CASHIER, false, false],
    ['/product/abc', STOCKIST, true, true],
    ['/suppliers', CASHIER, true, false],
    ['/customers', CASHIER, false, false],
    ['/customers/new', CLERK, true, true],
    ['/customers/abc', CLERK, true, true],
    ['/finance', CASHIER, false, false],
    ['/finance/transactions', ['view_analytics'], true, true],
    ['/discounts', CASHIER, true, false],
    ['/gift-cards/new', CASHIER, true, true],
    ['/online-store/themes', CASHIER, true, false],
    ['/tools', CLERK, true, true],
    ['/tools/order-printer', CLERK, false, false],
    ['/tools/order-printer/templates', CASHIER, true, false],
    ['/tools/order-printer/templates/65a1b2c3d4e5f60718293a4b', CASHIER, true, false],
    ['/tools/order-printer/templates/new', CASHIER, false, false],
    ['/tools/order-printer/templates', ['manage_settings'], true, true],
    ['/tools/barcode-generator', CLERK, true, true],
    ['/settings', CASHIER, true, true],
    ['/settings/printer', CASHIER, false, false],
    ['/settings/payments/payout', ['manage_payouts'], true, true],
    ['/settings/domains-buy', CASHIER, false, false],
    ['/settings/myaccount', CASHIER, true, true],
    ['/no/such/page', CASHIER, true, true],
    ['/orders', OWNER, true, true],
    ['/tools/order-printer/templates/new', OWNER, true, true],
  ] as [string, PermissionKey[] | null, boolean, boolean][])(
    '%s for %j: open %s, change %s',
    (path, keys, canOpen, canWrite) => {
      expect(screenAccess(path, session(keys))).toMatchObject({ canOpen, canWrite });
    },
  );

  it.each([
    ['/orders/', '/orders'],
    ['/(tabs)/orders', '/orders'],
    ['/tools/order-printer/templates?type=receipt', '/tools/order-printer/templates/*'],
  ])('reads %s as %s', (path, rule) => {
    expect(screenAccessRule(path).path).toBe(rule);
  });

  it('tells a member at once what is withheld, and whom to ask for which permission', () => {
    const cashier = session(CASHIER);
    expect(screenAccess('/tools/order-printer/templates/1', cashier).notice).toBe(
      'You can view these templates but not change them. Ask the store owner for the Manage settings permission.',
    );
    expect(screenAccess('/customers/1', cashier).notice).toBe(
      "You can't open customers. Ask the store owner for the View customers or Manage customers permission.",
    );
    expect(screenAccess('/online-store/pages', cashier).notice).toBe(
      'You can view the online store but not change it. Ask the store owner for the Manage settings permission.',
    );
    expect(screenAccess('/orders', cashier).notice).toBeNull();
    expect(canOpenPath('/product/add', cashier)).toBe(false);
  });
});
