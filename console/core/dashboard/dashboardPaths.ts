/** The screens the home dashboard leads to, as router paths. */
export const DASHBOARD_PATHS = {
  addProduct: '/product/add',
  orders: '/orders',
  products: '/products',
  finance: '/finance',
  payout: '/settings/payments/payout',
  domains: '/settings/domains',
  themes: '/online-store/themes',
} as const;

export function orderPath(orderId: string): string {
  return `/order/${encodeURIComponent(orderId)}`;
}
