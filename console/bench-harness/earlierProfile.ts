/**
 * A till profile as earlier builds left it (each sync table one JSON text under
 * "kovrin.sync.table.<name>", a Blob once it is large; the outbox a JSON list written
 * strictly), and what this build makes of it: for the check that moving the tables into
 * rows loses no row and no queued sale, even when the browser is killed in the middle.
 */
import { SYNC_DATABASE_NAME } from '../core/platform/keyValueStore';
import { KEYS, storage } from '../core/storage/syncStorage';
import { hydrateOutbox, outboxSnapshot } from '../core/outbox/outbox';
import { getTableStore, hydrateAll, SYNC_TABLES } from '../core/tables/syncTables';
import type { Row } from '../core/tables/rows';
import { tableTextParts } from '../core/tables/tableText';
import { startSlicedWork } from '../core/tables/workSlices';

export interface EarlierProfile {
  rows: Record<string, number>;
  /** The mutation id of the sale queued in the outbox, whose order row is in the table. */
  saleId: string;
}

function order(n: number, time: string): Row {
  return {
    _id: `5f0c${n.toString(16).padStart(20, '0')}`,
    order_number: `ORD-${String(n).padStart(6, '0')}`,
    status: 'delivered',
    fulfillment_status: 'fulfilled',
    items: [
      { _id: `it-${n}-1`, title: 'Maize flour 2 kg', price: 189, quantity: 2, subtotal: 378 },
      { _id: `it-${n}-2`, title: 'Sugar 1 kg', price: 165.5, quantity: 1, subtotal: 165.5 },
    ],
    total: 543.5,
    currency: 'KES',
    shipping_address: { full_name: 'Wanjikũ Ñjoroge', phone: '+254700000000', country: 'Kenya' },
    payment: { status: 'paid', method: 'cash', paid_at: time },
    notes: `🧾 receipt "${n}" \\ paid`,
    created_at: time,
    updated_at: time,
  };
}

function product(n: number, time: string): Row {
  return {
    _id: `5f0d${n.toString(16).padStart(20, '0')}`,
    title: `Product ${n}`,
    sku: `SKU-${n}`,
    barcode: `61630${String(n).padStart(7, '0')}`,
    price: 100 + (n % 400),
    stock: n % 50,
    status: 'active',
    created_at: time,
    updated_at: time,
  };
}

/**
 * Writes the profile the way an earlier build did: every table whole, text in parts, and
 * one offline sale in the outbox (strict) whose order row is also in the orders table.
 */
export async function writeEarlierProfile(
  orderCount: number,
  productCount: number,
): Promise<EarlierProfile> {
  const time = '2026-12-30T10:00:00.000Z';
  const orders = Array.from({ length: orderCount }, (_, n) => order(n, time));
  const products = Array.from({ length: productCount }, (_, n) => product(n, time));
  const sale = { ...order(orderCount, time), _id: 'offline-sale-order', platform: 'pos-offline' };
  orders.push(sale);
  const saleId = '0mjqg4x00-earlier-sale';
  const outbox = [
    {
      id: saleId,
      table: 'orders',
      op: 'upsert',
      row: sale,
      client_time: time,
      tries: 0,
      enqueued_at: Date.parse(time),
    },
  ];
  if (!(await storage.set(KEYS.outbox, outbox, { durable: true }))) {
    throw new Error('the outbox could not be written');
  }
  for (const [name, rows] of [
    ['orders', orders],
    ['products', products],
  ] as const) {
    const parts = await tableTextParts(rows, startSlicedWork());
    if (!(await storage.setParts(KEYS.table(name), parts, { durable: true }))) {
      throw new Error(`the ${name} table could not be written`);
    }
  }
  return { rows: { orders: orders.length, products: products.length }, saleId };
}

/** Starts loading every table (moving whole tables into rows) without waiting for it. */
export function startLoadingTables(): void {
  void hydrateAll();
}

export interface LoadedProfile {
  rows: Record<string, number>;
  /** Whether the orders table holds the row of the queued sale. */
  saleRowLoaded: boolean;
  outboxIds: string[];
  /** Tables still stored whole, and how many rows each has stored as rows (each id once). */
  wholeTables: string[];
  storedRows: Record<string, number>;
}

function request<T>(read: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    read.onsuccess = () => {
      resolve(read.result);
    };
    read.onerror = () => {
      reject(read.error ?? new Error('IndexedDB request failed'));
    };
  });
}

/** The layout on disk, read past the console's modules. */
export async function storedLayout(): Promise<Pick<LoadedProfile, 'wholeTables' | 'storedRows'>> {
  const db = await request(indexedDB.open(SYNC_DATABASE_NAME));
  try {
    const wholeTables: string[] = [];
    const storedRows: Record<string, number> = {};
    for (const name of SYNC_TABLES) {
      const kv = db.transaction('kv').objectStore('kv');
      if ((await request(kv.count(`kovrin.sync.${KEYS.table(name)}`))) > 0) wholeTables.push(name);
      if (db.objectStoreNames.contains('rows')) {
        const rows = db.transaction('rows').objectStore('rows');
        storedRows[name] = await request(rows.count(IDBKeyRange.bound([name], [name, []])));
      }
    }
    return { wholeTables, storedRows };
  } finally {
    db.close();
  }
}

/** Loads the tables and the outbox as a page does after a restart; then the layout on disk. */
export async function loadedProfile(): Promise<LoadedProfile> {
  await Promise.all([hydrateAll(), hydrateOutbox()]);
  const rows: Record<string, number> = {};
  for (const name of SYNC_TABLES) rows[name] = getTableStore(name).getSnapshot().rows.size;
  return {
    rows,
    saleRowLoaded: getTableStore('orders').getSnapshot().rows.has('offline-sale-order'),
    outboxIds: outboxSnapshot().map((entry) => entry.id),
    ...(await storedLayout()),
  };
}
