/**
 * Helpers with which feature screens queue changes made while the backend cannot be
 * reached. Each applies the change locally at once (through the outbox) so the screens
 * show it, and the sync engine pushes it later.
 */
import { nowIso } from '../platform/clock';
import type { Row } from '../tables/rows';
import type { SyncTableName } from '../tables/syncTables';
import { mintObjectIdHex } from './ids';
import { enqueue, hydrateOutbox, outboxSnapshot, type OutboxEntry } from './outbox';

export const PRODUCT_OFFLINE_FIELDS = [
  'title',
  'description',
  'short_desc',
  'bullet_points',
  'price',
  'compare_at',
  'cost_price',
  'tax_class',
  'tax_inclusive',
  'kra_hs_code',
  'tags',
  'condition',
  'attributes',
  'stock',
  'low_stock_alert',
  'sku',
  'barcode',
  'barcode_type',
  'min_order_qty',
  'max_order_qty',
  'allow_backorder',
  'return_policy',
  'status',
] as const;

export const CUSTOMER_OFFLINE_FIELDS = [
  'first_name',
  'last_name',
  'phone',
  'locale',
  'currency',
  'gender',
  'notes',
  'email',
  'marketing_opt_in',
  'tax_exempt',
  'tax_exemptions',
  'customer_tags',
  'metafields',
  'marketing_consent',
  'addresses',
  'kra_pin',
] as const;

export interface EnqueueOptions {
  /** The mutation id to use instead of a new one. */
  mutationId?: string;
}

/** Queues an upsert; `updated_at` is the row's own value, else now. */
export function enqueueUpsert(
  table: SyncTableName,
  row: Row & { _id: string },
  options: EnqueueOptions = {},
): Promise<OutboxEntry> {
  const updatedAt = row.updated_at;
  return enqueue({
    ...(options.mutationId === undefined ? {} : { id: options.mutationId }),
    table,
    op: 'upsert',
    row: {
      ...row,
      updated_at: typeof updatedAt === 'string' && updatedAt !== '' ? updatedAt : nowIso(),
    },
  });
}

export function enqueueDelete(
  table: SyncTableName,
  id: string,
  options: EnqueueOptions = {},
): Promise<OutboxEntry> {
  const at = nowIso();
  return enqueue({
    ...(options.mutationId === undefined ? {} : { id: options.mutationId }),
    table,
    op: 'delete',
    row: { _id: id, deleted_at: at, updated_at: at },
  });
}

/**
 * True when a failed request got no answer at all (network down, time-out, forced
 * offline): the only case in which a screen takes its offline path.
 */
export function isNetworkError(error: unknown): boolean {
  if (error === null || error === undefined) return false;
  if (typeof error !== 'object') return true;
  const response = (error as { response?: unknown }).response;
  return response === undefined || response === null;
}

function pickFields(edits: Record<string, unknown>, fields: readonly string[]) {
  const picked: Record<string, unknown> = {};
  const names: string[] = [];
  for (const field of fields) {
    if (edits[field] !== undefined) {
      picked[field] = edits[field];
      names.push(field);
    }
  }
  return { picked, names };
}

async function saveEditOffline(
  table: SyncTableName,
  fields: readonly string[],
  id: string,
  edits: Record<string, unknown>,
): Promise<string[]> {
  const { picked, names } = pickFields(edits, fields);
  // The queued row replaces a pending one whole, so start from the pending edit's row.
  await hydrateOutbox();
  const pending = outboxSnapshot().find(
    (entry) => entry.table === table && entry.op === 'upsert' && entry.row._id === id,
  );
  await enqueue({
    table,
    op: 'upsert',
    row: { ...pending?.row, ...picked, _id: id, updated_at: nowIso() },
  });
  return names;
}

/** Queues the product fields of an edit; yields the names of the fields taken. */
export function saveProductEditOffline(
  id: string,
  edits: Record<string, unknown>,
): Promise<string[]> {
  return saveEditOffline('products', PRODUCT_OFFLINE_FIELDS, id, edits);
}

export function deleteProductOffline(id: string): Promise<OutboxEntry> {
  return enqueueDelete('products', id);
}

export function saveCustomerEditOffline(
  id: string,
  edits: Record<string, unknown>,
): Promise<string[]> {
  return saveEditOffline('customers', CUSTOMER_OFFLINE_FIELDS, id, edits);
}

export async function createCustomerOffline(
  input: Record<string, unknown>,
): Promise<{ customerId: string }> {
  const rawEmail = input.email;
  const email = (typeof rawEmail === 'string' ? rawEmail : '').trim().toLowerCase();
  if (email === '') throw new Error('customer email is required');
  const { picked } = pickFields(input, CUSTOMER_OFFLINE_FIELDS);
  const customerId = mintObjectIdHex();
  const at = nowIso();
  await enqueue({
    table: 'customers',
    op: 'upsert',
    row: { ...picked, email, _id: customerId, created_at: at, updated_at: at },
  });
  return { customerId };
}

/** A sale whose receipt must carry the buyer's KRA PIN cannot be made offline. */
export function canSellOffline(input: { buyerKraPin?: string | null }): boolean {
  const pin = input.buyerKraPin;
  return pin === undefined || pin === null || pin.trim() === '';
}
