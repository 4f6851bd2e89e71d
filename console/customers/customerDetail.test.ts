import { describe, expect, it } from 'vitest';
import { cachedDetail, localOrderFigures } from './customerDetail';

const order = (fields: Record<string, unknown>) => ({
  _id: `o-${String(fields.created_at)}`,
  total: 100,
  payment: { status: 'paid' },
  created_at: '2027-01-01T09:00:00.000Z',
  ...fields,
});

describe("a customer's figures from the orders on this device", () => {
  const rows = [
    // A till sale queued offline names its customer by `customer_id`.
    order({ customer_id: 'c1', total: 360, created_at: '2027-01-02T08:00:00.000Z' }),
    // The backend's copy names it in `customer._id`.
    order({ customer: { _id: 'c1' }, total: 150.5, created_at: '2027-01-01T08:00:00.000Z' }),
    order({ customer_id: 'c1', payment: { status: 'pending' }, total: 99 }),
    order({ customer_id: 'c1', status: 'cancelled', total: 5_000 }),
    order({ customer_id: 'c1', status: 'draft', total: 5_000 }),
    order({ customer_id: 'c2', total: 7_000 }),
  ];

  it('counts her orders, what she spent and what is open, newest first', () => {
    const figures = localOrderFigures('c1', rows);
    expect(figures.stats).toEqual({
      total_orders: 3,
      total_spent: 510.5,
      open_balance: 99,
      unpaid_count: 1,
      aov: 170.17,
      last_order_at: '2027-01-02T08:00:00.000Z',
    });
    expect(figures.orders.map((entry) => entry.total)).toEqual([360, 99, 150.5]);
    expect(figures.lastOrder?.total).toBe(360);
  });

  it('says the figures are from the device', () => {
    const detail = cachedDetail({ _id: 'c9', first_name: 'Wanjiru' }, rows);
    expect(detail.fromDevice).toBe(true);
    expect(detail.stats.total_orders).toBe(0);
    expect(detail.lastOrder).toBeNull();
  });
});
