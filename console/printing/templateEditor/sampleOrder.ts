/**
 * The order the template editor previews against: the seller's most recent order when
 * there is one, else a preset order that shows every part of a document.
 */
import { orderAPI } from '../../core/api/facades/salesAPI';
import { isRecord } from '../../core/json';
import type { DocumentOrder } from '../templates/documentData';
import { parseOrderPage } from '../orderPrinter/orderPages';

export const PRESET_SAMPLE_ORDER: DocumentOrder = {
  _id: 'sample-order-1001',
  order_number: '1001',
  currency: 'KES',
  created_at: '2026-03-01T09:00:00.000Z',
  items: [
    { title: 'Maize flour 2kg', sku: 'UNGA-2KG', quantity: 2, price: 1500 },
    { title: 'Cooking oil 1L', sku: 'OIL-1L', quantity: 1, price: 500 },
  ],
  customer: {
    first_name: 'Wanjiru',
    last_name: 'Kamau',
    email: 'wanjiru@example.co.ke',
    phone: '+254712345678',
  },
  shipping_address: {
    full_name: 'Wanjiru Kamau',
    address_line_1: 'Moi Avenue 12',
    city: 'Nairobi',
    country: 'Kenya',
    phone: '+254712345678',
  },
  payment: { status: 'pending', method: 'M-PESA' },
  subtotal: 3500,
  shipping_cost: 250,
  tax: 0,
  total: 3750,
};

export interface SampleOrder {
  order: DocumentOrder;
  /** The order's number for the caption, or null for the preset. */
  number: string | null;
}

/** "Sample: order 1042", or "Sample: preset data". */
export function sampleCaption(sample: SampleOrder): string {
  return sample.number === null ? 'Sample: preset data' : `Sample: order ${sample.number}`;
}

/**
 * The full record of the seller's most recent order, or the preset when the seller has
 * none or it cannot be fetched (logged, never shown).
 */
export async function loadSampleOrder(): Promise<SampleOrder> {
  const preset = { order: PRESET_SAMPLE_ORDER, number: null };
  try {
    const latest = parseOrderPage((await orderAPI.list({ page: 1, limit: 1 })).data).orders[0];
    if (latest === undefined) return preset;
    const data: unknown = (await orderAPI.get(latest._id)).data;
    const order = isRecord(data) && isRecord(data.order) ? data.order : data;
    if (!isRecord(order)) return preset;
    const number = order.order_number;
    return {
      order: order,
      number:
        typeof number === 'string' || typeof number === 'number'
          ? String(number)
          : latest._id.slice(-6),
    };
  } catch (error) {
    console.warn("[printing] Editor: couldn't fetch sample order for preview", error);
    return preset;
  }
}
