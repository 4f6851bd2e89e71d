/**
 * The window title for a console path: the screen's title, a middle dot and the product,
 * or the product alone for a path without a title.
 */

export const PRODUCT_TITLE = 'Kovrin Seller';

const FIXED_TITLES: Readonly<Record<string, string>> = {
  '/': 'Home',
  '/login': 'Log in',
  '/register': 'Create account',
  '/forgot-password': 'Forgot password',
  '/reset-password': 'Reset password',
  '/orders': 'Orders',
  '/products': 'Products',
  '/customers': 'Customers',
  '/finance': 'Finances',
  '/account': 'Account',
  '/inventory': 'Inventory',
  '/drafts': 'Draft orders',
  '/abandoned-checkouts': 'Abandoned checkouts',
  '/create-order': 'Create order',
  '/collections': 'Collections',
  '/collections/new': 'New collection',
  '/customers/new': 'New customer',
  '/product/add': 'Add product',
  '/product/import': 'Import products',
  '/discounts': 'Discounts',
  '/discounts/new': 'New discount',
  '/vouchers': 'Vouchers',
  '/vouchers/new': 'New voucher',
  '/gift-cards': 'Gift cards',
  '/gift-cards/new': 'New gift card',
  '/price-lists': 'Price lists',
  '/price-lists/new': 'New price list',
  '/purchase-orders': 'Purchase orders',
  '/purchase-orders/new': 'New purchase order',
  '/suppliers': 'Suppliers',
  '/transfers': 'Transfers',
  '/transfers/new': 'New transfer',
  '/finance/transactions': 'Transactions',
  '/analytics': 'Analytics overview',
  '/analytics/sales': 'Sales analytics',
  '/analytics/traffic': 'Traffic analytics',
  '/analytics/behavior': 'Customer behavior',
  '/analytics/live': 'Live visitors',
  '/marketing': 'Marketing overview',
  '/marketing/promotions': 'Promotions',
  '/marketing/share-links': 'Share links',
  '/marketing/programs': 'Programs',
  '/marketing/programs/new': 'New program',
  '/marketing/programs/edit': 'Edit program',
  '/online-store/themes': 'Themes',
  '/online-store/files': 'Files',
  '/online-store/pages': 'Pages',
  '/online-store/pages/new': 'New page',
  '/online-store/navigation': 'Navigation',
  '/online-store/preferences': 'Store preferences',
  '/settings': 'Settings',
  '/settings/general': 'General settings',
  '/settings/users': 'Users & permissions',
  '/settings/payments': 'Payments',
  '/settings/payments/payout': 'Payout method',
  '/settings/checkout': 'Checkout settings',
  '/settings/customers': 'Customer settings',
  '/settings/shipping': 'Shipping & delivery',
  '/settings/locations': 'Locations',
  '/settings/channels': 'Channels & integrations',
  '/settings/domains': 'Domains',
  '/settings/policies': 'Policies',
};

/** Tried in this order after the fixed paths; `x` is one path segment. */
const PATTERN_TITLES: readonly (readonly [RegExp, string])[] = [
  [/^\/product\/[^/]+$/, 'Product'],
  [/^\/collections\/[^/]+$/, 'Collection'],
  [/^\/customers\/segments\/[^/]+$/, 'Customer segment'],
  [/^\/customers\/[^/]+$/, 'Customer'],
  [/^\/order\/[^/]+$/, 'Order'],
  [/^\/discounts\/[^/]+$/, 'Discount'],
  [/^\/vouchers\/[^/]+$/, 'Voucher'],
  [/^\/gift-cards\/[^/]+$/, 'Gift card'],
  [/^\/price-lists\/[^/]+$/, 'Price list'],
  [/^\/purchase-orders\/[^/]+$/, 'Purchase order'],
  [/^\/suppliers\/[^/]+$/, 'Supplier'],
  [/^\/transfers\/[^/]+$/, 'Transfer'],
  [/^\/online-store\/pages\/[^/]+$/, 'Edit page'],
  [/^\/online-store\/navigation\/[^/]+$/, 'Edit menu'],
  [/^\/online-store\/themes\/[^/]+\/customize$/, 'Customize theme'],
  [/^\/po\/[^/]+$/, 'Purchase order'],
  [/^\/invite\/[^/]+$/, 'Join store'],
];

/** The path without route groups such as "(app)" and without a trailing slash. */
export function screenPath(pathname: string): string {
  const segments = pathname.split('/').filter((part) => part !== '' && !/^\(.*\)$/.test(part));
  return `/${segments.join('/')}`;
}

export function screenTitle(pathname: string): string | null {
  const path = screenPath(pathname);
  return FIXED_TITLES[path] ?? PATTERN_TITLES.find(([pattern]) => pattern.test(path))?.[1] ?? null;
}

export function windowTitle(pathname: string): string {
  const title = screenTitle(pathname);
  return title === null ? PRODUCT_TITLE : `${title} · ${PRODUCT_TITLE}`;
}
