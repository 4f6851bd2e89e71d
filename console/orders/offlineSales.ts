/** The banner over the order list while till sales made offline wait in the outbox. */
import type { OutboxEntry } from '../core/outbox/outbox';

export interface OfflineSalesBanner {
  readonly title: string;
  readonly subtitle: string;
}

/** "just now", "12m ago", "2h ago" for the age of the oldest waiting sale. */
export function ageText(oldestMs: number, nowMs: number): string {
  const minutes = Math.max(0, Math.round((nowMs - oldestMs) / 60_000));
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes}m ago`;
  return `${Math.round(minutes / 60)}h ago`;
}

/** Null when no sale waits; the title and subtitle otherwise. */
export function offlineSalesBanner(
  entries: readonly OutboxEntry[],
  nowMs: number,
): OfflineSalesBanner | null {
  const sales = entries.filter((entry) => entry.table === 'orders');
  if (sales.length === 0) return null;
  const oldest = Math.min(...sales.map((entry) => entry.enqueued_at));
  return {
    title:
      sales.length === 1 ? '1 sale recorded offline' : `${sales.length} sales recorded offline`,
    subtitle: `Oldest ${ageText(oldest, nowMs)} · syncs automatically, KRA receipts follow`,
  };
}
