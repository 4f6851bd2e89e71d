import { describe, expect, it } from 'vitest';
import { canOpenPath } from '../frame/screenAccess';
import type { PermissionKey } from '../session/staffPermissions';
import { attentionItems } from './attention';
import { dashboardOffer, offeredAttention, offeredSteps } from './dashboardOffer';
import { setupSteps } from './setupGuide';

/** The owner (null) holds every key; a staff member only its own. */
function canOpenFor(keys: PermissionKey[] | null) {
  return (path: string) => canOpenPath(path, (key) => keys === null || keys.includes(key));
}

describe('what the home screen offers a member', () => {
  it.each([
    // keys, store address, sales, orders, products, add product, store links
    [null, '', true, true, true, true, true],
    [['manage_orders'], '', false, true, false, false, false],
    [['manage_orders'], 'duka.kovrin.shop', false, true, false, false, true],
    [['manage_inventory'], '', false, false, true, true, false],
    [['view_analytics', 'manage_settings'], '', true, false, false, false, true],
  ] as [PermissionKey[] | null, string, boolean, boolean, boolean, boolean, boolean][])(
    '%j with address "%s"',
    (keys, address, sales, orders, products, addProduct, storeLinks) => {
      expect(dashboardOffer(canOpenFor(keys), address)).toEqual({
        sales,
        orders,
        products,
        addProduct,
        storeLinks,
      });
    },
  );

  it('lists only what the member may act on, and keeps the guide whole without dead links', () => {
    const cashier = canOpenFor(['manage_orders']);
    const items = attentionItems({
      tenantType: 'live',
      splitPayments: false,
      pendingOrders: 2,
      lowStock: 3,
      payoutConfigured: false,
    });
    expect(offeredAttention(items, cashier).map((item) => item.key)).toEqual(['pending-orders']);

    const steps = offeredSteps(
      setupSteps({ totalProducts: 0, hasPayoutMethod: false, storefrontAddress: '' }),
      cashier,
    );
    expect(steps.map((step) => [step.key, step.to])).toEqual([
      ['product', null],
      ['store', '/online-store/themes'],
      ['domain', null],
      ['payment', null],
    ]);
  });
});
