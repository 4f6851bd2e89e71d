/** How the answer to a push batch changes the outbox: pure, so each rule is testable. */
import { isRecord, nonEmptyText } from '../json';
import type { BatchEntry } from '../outbox/outbox';
import { rowId, type Row } from '../tables/rows';

export interface PushResult {
  id: string;
  status: string;
  reason?: string;
  server_row?: Row;
}

export interface PushPlan {
  /** Accepted and rejected ids: to be removed. */
  remove: string[];
  /** Ids that erred: kept and marked failed. */
  keep: string[];
  /** Server rows to merge, with the local `_id` to drop first when it differs. */
  serverRows: { entry: BatchEntry; row: Row; replacesLocalId: string | null }[];
  /** Offline sales the backend took ("ok" results of order upserts). */
  salesAccepted: number;
  /** The reason of the last rejected or erring result, else null. */
  errorText: string | null;
}

const ACCEPTED = new Set(['ok', 'dedup', 'conflict']);

/** Reads the push answer; null when it is not a `results` list. */
export function parsePushResults(body: unknown): PushResult[] | null {
  if (!isRecord(body) || !Array.isArray(body.results)) return null;
  const results: PushResult[] = [];
  for (const item of body.results) {
    if (!isRecord(item)) continue;
    const id = nonEmptyText(item.id);
    if (id === null) continue;
    results.push({
      id,
      status: typeof item.status === 'string' ? item.status : '',
      ...(typeof item.reason === 'string' ? { reason: item.reason } : {}),
      ...(isRecord(item.server_row) ? { server_row: item.server_row } : {}),
    });
  }
  return results;
}

/**
 * Plans the outcome of a batch. Results for ids in `ignore` (entries replaced while the
 * push ran) change nothing: the newer change is still queued.
 */
export function planPushResults(
  batch: readonly BatchEntry[],
  results: readonly PushResult[],
  ignore: ReadonlySet<string> = new Set(),
): PushPlan {
  const byId = new Map(batch.map((entry) => [entry.id, entry]));
  const plan: PushPlan = {
    remove: [],
    keep: [],
    serverRows: [],
    salesAccepted: 0,
    errorText: null,
  };
  for (const result of results) {
    const entry = byId.get(result.id);
    if (ignore.has(result.id)) continue;
    if (ACCEPTED.has(result.status)) {
      plan.remove.push(result.id);
      if (entry !== undefined && result.server_row !== undefined) {
        const localId = rowId(entry.row);
        const serverId = rowId(result.server_row);
        plan.serverRows.push({
          entry,
          row: result.server_row,
          replacesLocalId:
            localId !== null && serverId !== null && localId !== serverId ? localId : null,
        });
      }
      if (result.status === 'ok' && entry?.table === 'orders' && entry.op === 'upsert') {
        plan.salesAccepted += 1;
      }
    } else if (result.status === 'rejected') {
      plan.remove.push(result.id);
      plan.errorText = result.reason ?? 'rejected';
    } else {
      plan.keep.push(result.id);
      plan.errorText = result.reason ?? 'error';
    }
  }
  return plan;
}

/** The text of the notification for offline sales that reached the backend. */
export function salesSyncedText(count: number): string {
  return count === 1
    ? '1 sale reached the server - its KRA receipt is being generated.'
    : `${count} sales reached the server - KRA receipts are being generated.`;
}
