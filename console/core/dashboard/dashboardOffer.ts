/**
 * What the home screen offers a member: each figure, list and action belongs to the
 * screen it leads to, and shows only when the member may open that screen. A cashier
 * without the catalogue is offered neither "Add product" nor the catalogue's figures.
 */
import type { AttentionItem } from './attention';
import { DASHBOARD_PATHS } from './dashboardPaths';
import type { SetupStep } from './setupGuide';

/** Whether the member may open the screen at a path. */
export type CanOpen = (path: string) => boolean;

export interface DashboardOffer {
  /** The sales card: the store's takings are finance figures. */
  sales: boolean;
  /** The Orders and Pending counters, the recent orders and "View orders". */
  orders: boolean;
  /** The Products counter. */
  products: boolean;
  addProduct: boolean;
  /** "View store" and "Share store" lead to the domains screen while the store has no address. */
  storeLinks: boolean;
}

export function dashboardOffer(canOpen: CanOpen, storeAddress: string): DashboardOffer {
  return {
    sales: canOpen(DASHBOARD_PATHS.finance),
    orders: canOpen(DASHBOARD_PATHS.orders),
    products: canOpen(DASHBOARD_PATHS.products),
    addProduct: canOpen(DASHBOARD_PATHS.addProduct),
    storeLinks: storeAddress !== '' || canOpen(DASHBOARD_PATHS.domains),
  };
}

export function offeredAttention(
  items: readonly AttentionItem[],
  canOpen: CanOpen,
): AttentionItem[] {
  return items.filter((item) => canOpen(item.to));
}

/** Steps stay in the guide, so its progress holds; a step the member may not open is not a link. */
export function offeredSteps(steps: readonly SetupStep[], canOpen: CanOpen): SetupStep[] {
  return steps.map((step) =>
    step.to !== null && !canOpen(step.to) ? { ...step, to: null } : step,
  );
}
