/** The figures beside the date range; all but the order count come from the loaded rows. */
import { fulfillmentStatus, unitCount } from './orderDisplay';
import type { Order } from './orderRecord';

export interface OrderMetric {
  readonly label: string;
  readonly value: string;
}

export function orderMetrics(orders: readonly Order[], total: number): OrderMetric[] {
  let units = 0;
  let returns = 0;
  let fulfilled = 0;
  let delivered = 0;
  for (const order of orders) {
    units += unitCount(order);
    if (order.status === 'returned') returns += 1;
    if (order.status === 'delivered') delivered += 1;
    if (fulfillmentStatus(order) === 'fulfilled' || order.status === 'delivered') fulfilled += 1;
  }
  const count = (value: number) => value.toLocaleString('en-KE');
  return [
    { label: 'Orders', value: count(total) },
    { label: 'Items ordered', value: count(units) },
    { label: 'Returns', value: count(returns) },
    { label: 'Orders fulfilled', value: count(fulfilled) },
    { label: 'Orders delivered', value: count(delivered) },
    { label: 'Order to fulfillment time', value: '—' },
  ];
}
