import { describe, expect, it } from 'vitest';
import {
  bottomTabsShown,
  currentNarrowTab,
  drawerSection,
  moreButtonLabel,
} from './narrowNavigation';
import { layoutClass } from './layoutClass';
import {
  HOME_KEY,
  isNavKeyActive,
  isSettingsActive,
  SIDEBAR_ITEMS,
  subItemsShown,
  TOOLS_KEY,
} from './sidebarNavigation';

describe('the sidebar active-item rule', () => {
  it.each([
    // Home only on the home paths, never on a screen below it.
    [HOME_KEY, '/', true],
    [HOME_KEY, '/(tabs)', true],
    [HOME_KEY, '/index', true],
    [HOME_KEY, '/orders', false],
    [HOME_KEY, '/index/extra', false],
    // Browse tools only when "tools" is the last segment: a tool's page is not the catalogue.
    [TOOLS_KEY, '/tools', true],
    [TOOLS_KEY, '/tools/', true],
    [TOOLS_KEY, '/tools/order-printer', false],
    ['order-printer', '/tools/order-printer/templates/new', true],
    // A key with a slash is looked for in the whole path.
    ['online-store/themes', '/online-store/themes/t1/customize', true],
    ['online-store/themes', '/online-store/pages', false],
    // Other keys must equal a whole segment, not a part of one.
    ['orders', '/orders', true],
    ['orders', '/archived-orders', false],
    ['orders', '/purchase-orders/new', false],
    ['products', '/product/p1', false],
    ['customers', '/customers/segments/vip', true],
    ['sales', '/analytics/sales', true],
    ['finance', '/finance/transactions', true],
  ])('%s on %s → %s', (key, path, expected) => {
    expect(isNavKeyActive(key, path)).toBe(expected);
  });

  it('shows sub-items while toggled open or while the item or a sub-item is current', () => {
    const orders = SIDEBAR_ITEMS.find((item) => item.key === 'orders');
    const discounts = SIDEBAR_ITEMS.find((item) => item.key === 'discounts');
    if (orders === undefined || discounts === undefined) throw new Error('missing items');

    expect(subItemsShown(orders, '/', false)).toBe(false);
    expect(subItemsShown(orders, '/', true)).toBe(true);
    expect(subItemsShown(orders, '/orders', false)).toBe(true);
    expect(subItemsShown(orders, '/drafts', false)).toBe(true);
    expect(subItemsShown(orders, '/archived-orders', false)).toBe(true);
    // An item without sub-items never opens a list, even when toggled.
    expect(subItemsShown(discounts, '/discounts', true)).toBe(false);
  });

  it('keeps Settings current anywhere under settings, the own account included', () => {
    expect(isSettingsActive('/settings/myaccount')).toBe(true);
    expect(isSettingsActive('/settings')).toBe(true);
    expect(isSettingsActive('/orders')).toBe(false);
  });
});

describe('the narrow frame', () => {
  it.each([
    ['/', 'index'],
    ['/index', 'index'],
    ['/(tabs)', 'index'],
    ['/orders', 'orders'],
    ['/order/abc', 'orders'],
    ['/create-order', 'orders'],
    ['/abandoned-checkouts', 'orders'],
    ['/product/p1', 'products'],
    ['/gift-cards/new', 'products'],
    ['/customers/c1', 'customers'],
    ['/pos', 'more'],
    ['/finance/transactions', 'more'],
    ['/tools/invoices/new', 'more'],
    // A settings page about customers belongs to "More", not the Customers tab.
    ['/settings/customers', 'more'],
    ['/archived-orders', null],
    ['/notifications', null],
  ])('%s makes %s current', (path, expected) => {
    expect(currentNarrowTab(path)).toBe(expected);
  });

  it.each([
    ['/finance', 'Finances'],
    ['/finance/transactions', 'Finances'],
    ['/account', 'Store'],
    ['/analytics', 'More'],
    ['/', 'More'],
  ])('the fifth button reads %s → %s', (path, expected) => {
    expect(moreButtonLabel(path)).toBe(expected);
  });

  it('hides the tab bar on settings screens only', () => {
    expect(bottomTabsShown('/settings')).toBe(false);
    expect(bottomTabsShown('/settings/payments/payout')).toBe(false);
    expect(bottomTabsShown('/account')).toBe(true);
  });

  it.each([
    ['/drafts', 'Orders', ['Drafts', 'Abandoned checkouts']],
    ['/customers', 'Customers', ['Segments']],
    ['/finance/reports', 'Finances', ['Transactions']],
    ['/analytics/live', 'Analytics', ['Live', 'Traffic', 'Behavior', 'Sales']],
    [
      '/online-store/pages/new',
      'Online Store',
      ['Themes', 'Files', 'Pages', 'Navigation', 'Preferences'],
    ],
  ])('the drawer on %s lists the %s pages', (path, title, labels) => {
    const section = drawerSection(path);
    expect(section?.title).toBe(title);
    expect(section?.links.map((link) => link.label)).toEqual(labels);
  });

  it('lists the eight product pages in the drawer, and nothing for home or settings', () => {
    expect(drawerSection('/inventory')?.links).toHaveLength(8);
    expect(drawerSection('/')).toBeNull();
    expect(drawerSection('/settings/customers')).toBeNull();
  });
});

describe('layoutClass', () => {
  it.each([
    [1280, 'desktop'],
    [1024, 'desktop'],
    [1023, 'tablet'],
    [768, 'tablet'],
    [767, 'mobile'],
    [390, 'mobile'],
  ])('%i px wide is %s', (width, expected) => {
    expect(layoutClass(width)).toBe(expected);
  });
});
