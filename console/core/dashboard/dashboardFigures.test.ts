import { describe, expect, it } from 'vitest';
import {
  EMPTY_FIGURES,
  figuresFromDashboard,
  figuresFromTables,
  isLowOnStock,
} from './dashboardFigures';

describe('figures from the dashboard answer', () => {
  it('reads every figure the home screen shows', () => {
    const recent = Array.from({ length: 6 }, (_, index) => ({ _id: `o${index}` }));
    expect(
      figuresFromDashboard({
        total_orders: 128,
        pending_orders: '3',
        total_products: 61,
        low_stock: 4,
        recent_orders: recent,
        sparkline: [1200, '350.5', null],
        payout_method_configured: false,
      }),
    ).toEqual({
      totalOrders: 128,
      recentOrders: recent.slice(0, 5),
      pendingOrders: 3,
      totalProducts: 61,
      lowStock: 4,
      dailySales: [1200, 350.5, 0],
      payoutConfigured: false,
    });
  });

  it('falls back to the number of orders listed, and to 0 and unknown elsewhere', () => {
    expect(figuresFromDashboard({ recent_orders: [{ _id: 'a' }, 'junk', { _id: 'b' }] })).toEqual({
      ...EMPTY_FIGURES,
      totalOrders: 2,
      recentOrders: [{ _id: 'a' }, { _id: 'b' }],
    });
    expect(figuresFromDashboard('Service unavailable')).toEqual(EMPTY_FIGURES);
    // A staff member without the analytics permission gets counters but no sales.
    expect(figuresFromDashboard({ total_orders: 9, can_view_sales: false }).dailySales).toEqual([]);
  });
});

describe('figures from the device’s tables', () => {
  it('counts as the backend does: no drafts or archived orders, newest five listed', () => {
    const orders = [
      { _id: 'old', status: 'delivered', created_at: '2025-03-01T10:00:00Z' },
      { _id: 'p1', status: 'pending', created_at: '2025-03-10T10:00:00Z' },
      { _id: 'draft', status: 'draft', created_at: '2025-03-11T10:00:00Z' },
      { _id: 'archived', status: 'pending', archived: true, created_at: '2025-03-11T11:00:00Z' },
      ...['a', 'b', 'c', 'd'].map((id, day) => ({
        _id: id,
        status: 'processing',
        created_at: `2025-03-0${day + 2}T10:00:00Z`,
      })),
    ];
    const figures = figuresFromTables(orders, [
      { _id: 'x', stock: 2 },
      { _id: 'y', stock: 40 },
    ]);
    expect(figures).toMatchObject({
      totalOrders: 6,
      pendingOrders: 1,
      totalProducts: 2,
      lowStock: 1,
    });
    expect(figures.recentOrders.map((order) => order._id)).toEqual(['p1', 'd', 'c', 'b', 'a']);
  });

  it.each([
    ['at the default threshold', { stock: 5 }, true],
    ['just above it', { stock: 6 }, false],
    ['at its own threshold', { stock: 10, low_stock_alert: 10 }, true],
    ['without any stock figure', {}, true],
    ['a draft product', { stock: 0, status: 'draft' }, false],
    ['a threshold of 0 means the default', { stock: 4, low_stock_alert: 0 }, true],
  ])('a product %s is low: %s', (_case, product, low) => {
    expect(isLowOnStock(product)).toBe(low);
  });
});
