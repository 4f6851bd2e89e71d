/** The "Needs attention" list of the home screen. */
import { DASHBOARD_PATHS } from './dashboardPaths';

export interface AttentionInput {
  tenantType: unknown;
  splitPayments: unknown;
  pendingOrders: number;
  lowStock: number;
  payoutConfigured: boolean;
}

export interface AttentionItem {
  key: 'payment-setup' | 'pending-orders' | 'low-stock' | 'payouts';
  title: string;
  text: string;
  to: string;
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

export function attentionItems(input: AttentionInput): AttentionItem[] {
  const items: AttentionItem[] = [];
  // Sandbox stores take no real payments, and split payments already pay the seller.
  const needsPaymentSetup = input.tenantType !== 'sandbox' && input.splitPayments !== true;
  if (needsPaymentSetup) {
    items.push({
      key: 'payment-setup',
      title: 'Finish payment setup',
      text: "Customers can't pay online until you add payment details",
      to: DASHBOARD_PATHS.payout,
    });
  }
  if (input.pendingOrders > 0) {
    items.push({
      key: 'pending-orders',
      title: plural(input.pendingOrders, 'pending order'),
      text: 'Tap to review and fulfill',
      to: DASHBOARD_PATHS.orders,
    });
  }
  if (input.lowStock > 0) {
    items.push({
      key: 'low-stock',
      title: `${plural(input.lowStock, 'product')} low on stock`,
      text: 'Restock before they sell out',
      to: DASHBOARD_PATHS.products,
    });
  }
  if (!needsPaymentSetup && !input.payoutConfigured) {
    items.push({
      key: 'payouts',
      title: 'Set up payouts',
      text: 'Add a payout method to get paid',
      to: DASHBOARD_PATHS.finance,
    });
  }
  return items;
}
