/** What the order list asks the backend for, and what it may show instead when offline. */

export const PAGE_SIZE = 20;

export const ORDER_FILTERS = [
  { key: 'all', label: 'All' },
  { key: 'unfulfilled', label: 'Unfulfilled' },
  { key: 'unpaid', label: 'Unpaid' },
  { key: 'open', label: 'Open' },
  { key: 'local_delivery', label: 'Local Delivery' },
  { key: 'return_requests', label: 'Return requests' },
] as const;

export type OrderFilterKey = (typeof ORDER_FILTERS)[number]['key'];

export const DATE_RANGES = [
  { key: 'today', label: 'Today', subtitle: 'Compared to yesterday up to current hour' },
  { key: '7days', label: 'Last 7 days', subtitle: 'Compared to the previous 7 days' },
  { key: '30days', label: 'Last 30 days', subtitle: 'Compared to the previous 30 days' },
  { key: 'all', label: 'All time', subtitle: 'All orders ever placed' },
] as const;

export type DateRangeKey = (typeof DATE_RANGES)[number]['key'];

const DAY_MS = 86_400_000;

/** The label of an unpaid bucket set by another screen. */
export function bucketLabel(bucket: string): string {
  switch (bucket) {
    case 'awaiting_payment':
      return 'Awaiting payment';
    case 'failed':
      return 'Payment failed';
    case 'abandoned':
      return 'Abandoned checkout';
    default:
      return 'Unpaid';
  }
}

/**
 * The earliest creation time of a date range as ISO 8601 UTC text, or null for "all".
 * "today" starts at the device's local midnight.
 */
export function createdAfter(range: DateRangeKey, nowMs: number): string | null {
  switch (range) {
    case 'today': {
      const midnight = new Date(nowMs);
      midnight.setHours(0, 0, 0, 0);
      return midnight.toISOString();
    }
    case '7days':
      return new Date(nowMs - 7 * DAY_MS).toISOString();
    case '30days':
      return new Date(nowMs - 30 * DAY_MS).toISOString();
    case 'all':
      return null;
  }
}

export interface OrderListCriteria {
  readonly filter: OrderFilterKey;
  readonly range: DateRangeKey;
  /** The debounced, trimmed search text. */
  readonly search: string;
  /** The route's unpaid bucket; empty when none. */
  readonly bucket: string;
}

export const DEFAULT_CRITERIA: OrderListCriteria = {
  filter: 'all',
  range: 'all',
  search: '',
  bucket: '',
};

/** The query parameters of one page of the Orders tab. */
export function orderListQuery(
  criteria: OrderListCriteria,
  page: number,
  nowMs: number,
): Record<string, string | number> {
  const query: Record<string, string | number> = {
    page,
    limit: PAGE_SIZE,
    filter: criteria.filter,
  };
  if (criteria.bucket !== '') query.unpaid_bucket = criteria.bucket;
  if (criteria.search !== '') query.search = criteria.search;
  const after = createdAfter(criteria.range, nowMs);
  if (after !== null) query.created_after = after;
  return query;
}

/** The query of one page of the archived orders screen. */
export function archivedListQuery(page: number): Record<string, string | number> {
  return { page, limit: PAGE_SIZE, status: 'archived' };
}

/**
 * The cached table only stands in for the first page when it can answer the same
 * question: it knows nothing of search, date ranges or buckets.
 */
export function canUseCachedOrders(criteria: OrderListCriteria): boolean {
  return criteria.bucket === '' && criteria.search === '' && criteria.range === 'all';
}

/** Two focus loads with the same key keep the rows on screen while the new ones arrive. */
export function criteriaKey(criteria: OrderListCriteria): string {
  return [criteria.filter, criteria.search, criteria.range, criteria.bucket].join(':');
}

function narrowed(criteria: OrderListCriteria): boolean {
  return criteria.filter !== 'all' || criteria.range !== 'all' || criteria.bucket !== '';
}

export interface EmptyText {
  readonly title: string;
  readonly text: string;
}

export function emptyListText(criteria: OrderListCriteria): EmptyText {
  const searching = criteria.search !== '';
  if (!searching && !narrowed(criteria)) {
    return {
      title: 'No orders yet',
      text: 'When customers purchase your products, orders will appear here.',
    };
  }
  return {
    title: 'No matching orders',
    text: searching
      ? `No orders matching "${criteria.search}"`
      : 'Try changing your filters or date range.',
  };
}
