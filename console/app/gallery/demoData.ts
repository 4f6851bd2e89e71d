/** Deterministic sample rows for the gallery's long table and list. */

export interface DemoOrder {
  id: string;
  number: number;
  customer: string;
  placedAt: string;
  status: 'Paid' | 'Pending' | 'Refunded' | 'Failed';
  channel: 'Till' | 'Online' | 'WhatsApp';
  totalCents: number;
}

export interface DemoProduct {
  id: string;
  name: string;
  sku: string;
  stock: number;
  priceCents: number;
}

const FIRST = [
  'Achieng',
  'Brian',
  'Wanjiru',
  'Hassan',
  'Faith',
  'Kiprop',
  'Mercy',
  'Otieno',
  'Zawadi',
  'Mwende',
];
const LAST = [
  'Otieno',
  'Kamau',
  'Mwangi',
  'Omar',
  'Njeri',
  'Chebet',
  'Wafula',
  'Mutua',
  'Akinyi',
  'Kiptoo',
];
const STATUSES: DemoOrder['status'][] = ['Paid', 'Paid', 'Paid', 'Pending', 'Refunded', 'Failed'];
const CHANNELS: DemoOrder['channel'][] = ['Till', 'Till', 'Online', 'WhatsApp'];
const GOODS = [
  'Maize flour 2 kg',
  'Sugar 1 kg',
  'Cooking oil 1 L',
  'Long-life milk 500 ml',
  'White bread 400 g',
  'Rice 2 kg',
  'Black tea 100 bags',
  'Laundry bar soap',
  'Drinking water 1.5 L',
  'Eggs, tray of 30',
];

export function makeOrders(count: number): DemoOrder[] {
  const start = Date.UTC(2025, 2, 12, 18, 0);
  return Array.from({ length: count }, (_, index) => {
    const placed = new Date(start - index * 7 * 60 * 1000);
    return {
      id: `order-${index}`,
      number: 1000 + count - index,
      customer: `${FIRST[index % FIRST.length] ?? ''} ${LAST[(index * 7) % LAST.length] ?? ''}`,
      placedAt: placed.toISOString().slice(0, 16).replace('T', ' '),
      status: STATUSES[index % STATUSES.length] ?? 'Paid',
      channel: CHANNELS[(index * 3) % CHANNELS.length] ?? 'Till',
      totalCents: ((index * 7919) % 2500000) + 5000,
    };
  });
}

export function makeProducts(count: number): DemoProduct[] {
  return Array.from({ length: count }, (_, index) => ({
    id: `product-${index}`,
    name: `${GOODS[index % GOODS.length] ?? ''}${index >= GOODS.length ? ` · batch ${Math.floor(index / GOODS.length)}` : ''}`,
    sku: `KV-${(1000 + index).toString()}`,
    stock: (index * 37) % 140,
    priceCents: ((index * 3571) % 90000) + 4000,
  }));
}
