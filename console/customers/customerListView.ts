/** What the customer list shows: segments, client filters, search, sorting and export. */
import { isRecord, nonEmptyText } from '../core/json';
import { displayName, field, isSubscribed, totalOrders, type Customer } from './customerRecord';

export const CUSTOMER_LIST_LIMIT = 200;

export interface Segment {
  id: string;
  label: string;
  /** The rule the segment stands for, kept with the built-in ones. */
  condition?: string;
  count?: number;
}

export const BUILT_IN_SEGMENTS: readonly Segment[] = [
  { id: 'all', label: 'All' },
  {
    id: 'subscribed',
    label: 'Email subscribers',
    condition: "email_subscription_status = 'subscribed'",
  },
  {
    id: 'abandoned',
    label: 'Abandoned checkouts',
    condition: "abandoned_checkout_status = 'true'",
  },
  { id: 'first_time', label: 'First-time', condition: 'number_of_orders = 1' },
  { id: 'returning', label: 'Returning', condition: 'number_of_orders > 1' },
];

/** The seller's own segments from `customerAPI.segments.list`. */
export function parseSegments(body: unknown): Segment[] {
  const list = isRecord(body) && Array.isArray(body.segments) ? (body.segments as unknown[]) : [];
  const segments: Segment[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    const id = nonEmptyText(entry._id);
    if (id === null) continue;
    const count = entry.count;
    segments.push({
      id,
      label: typeof entry.name === 'string' ? entry.name : id,
      ...(typeof count === 'number' && Number.isFinite(count) ? { count } : {}),
    });
  }
  return segments;
}

export const SUBSCRIPTION_FILTERS = [
  { value: 'all', label: 'Any subscription' },
  { value: 'subscribed', label: 'Subscribed' },
  { value: 'not_subscribed', label: 'Not subscribed' },
] as const;

export const ORDER_HISTORY_FILTERS = [
  { value: 'all', label: 'Any order history' },
  { value: 'none', label: 'No orders' },
  { value: 'first_time', label: 'First-time (1 order)' },
  { value: 'returning', label: 'Returning (2+ orders)' },
] as const;

export type SubscriptionFilter = (typeof SUBSCRIPTION_FILTERS)[number]['value'];
export type OrderHistoryFilter = (typeof ORDER_HISTORY_FILTERS)[number]['value'];

export interface ClientFilters {
  subscription: SubscriptionFilter;
  orders: OrderHistoryFilter;
}

export const NO_CLIENT_FILTERS: ClientFilters = { subscription: 'all', orders: 'all' };

export function activeFilterCount(filters: ClientFilters): number {
  return (filters.subscription === 'all' ? 0 : 1) + (filters.orders === 'all' ? 0 : 1);
}

export type CustomerSortField = 'name' | 'created_at' | 'total_orders' | 'total_spent';

export interface CustomerSort {
  field: CustomerSortField;
  direction: 'asc' | 'desc';
}

export const DEFAULT_CUSTOMER_SORT: CustomerSort = { field: 'created_at', direction: 'desc' };

/** Tapping a heading: flip the current field; another starts ascending for names only. */
export function nextCustomerSort(current: CustomerSort, field: CustomerSortField): CustomerSort {
  if (current.field === field) {
    return { field, direction: current.direction === 'asc' ? 'desc' : 'asc' };
  }
  return { field, direction: field === 'name' ? 'asc' : 'desc' };
}

function passesFilters(customer: Customer, filters: ClientFilters): boolean {
  if (filters.subscription === 'subscribed' && !isSubscribed(customer)) return false;
  if (filters.subscription === 'not_subscribed' && isSubscribed(customer)) return false;
  const orders = totalOrders(customer);
  switch (filters.orders) {
    case 'none':
      return orders === 0;
    case 'first_time':
      return orders === 1;
    case 'returning':
      return orders > 1;
    case 'all':
      return true;
  }
}

function matchesSearch(customer: Customer, needle: string): boolean {
  const tags = Array.isArray(customer.customer_tags) ? (customer.customer_tags as unknown[]) : [];
  return (
    [displayName(customer), field(customer, 'email'), field(customer, 'phone')].some((value) =>
      value.toLowerCase().includes(needle),
    ) || tags.some((tag) => typeof tag === 'string' && tag.toLowerCase().includes(needle))
  );
}

function sortValue(customer: Customer, sortField: CustomerSortField): unknown {
  if (sortField === 'name') return displayName(customer).toLowerCase();
  return customer[sortField] ?? 0;
}

function compareValues(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  const left = String(a);
  const right = String(b);
  return left < right ? -1 : left > right ? 1 : 0;
}

/** The loaded rows that pass the filters and the search, sorted (a new list). */
export function shownCustomers(
  rows: readonly Customer[],
  filters: ClientFilters,
  search: string,
  sort: CustomerSort,
): Customer[] {
  const needle = search.trim().toLowerCase();
  const factor = sort.direction === 'asc' ? 1 : -1;
  return rows
    .filter((customer) => passesFilters(customer, filters))
    .filter((customer) => needle === '' || matchesSearch(customer, needle))
    .sort((a, b) => factor * compareValues(sortValue(a, sort.field), sortValue(b, sort.field)));
}

/** The query of `customerAPI.list`. */
export function listQuery(
  segment: string,
  search: string,
  sort: CustomerSort,
): Record<string, string | number> {
  return {
    limit: CUSTOMER_LIST_LIMIT,
    ...(segment === 'all' ? {} : { segment_id: segment }),
    ...(search === '' ? {} : { search }),
    sort: sort.field,
    sort_dir: sort.direction,
  };
}

export type ExportPlan =
  { kind: 'send'; params: Record<string, string> } | { kind: 'nothing-shown'; message: string };

export const NOTHING_TO_EXPORT = 'No customers match the current filters.';

/**
 * The parameters of the backend's CSV export: segment and search as the list has them,
 * and the ids of the selected rows, else of the shown rows while a client filter is on.
 */
export function exportPlan(input: {
  segment: string;
  search: string;
  selected: ReadonlySet<string>;
  filters: ClientFilters;
  shown: readonly Customer[];
}): ExportPlan {
  const params: Record<string, string> = {};
  if (input.segment !== 'all') params.segment_id = input.segment;
  const search = input.search.trim();
  if (search !== '') params.search = search;
  if (input.selected.size > 0) {
    params.ids = [...input.selected].join(',');
  } else if (activeFilterCount(input.filters) > 0) {
    if (input.shown.length === 0) return { kind: 'nothing-shown', message: NOTHING_TO_EXPORT };
    params.ids = input.shown.map((customer) => customer._id).join(',');
  }
  return { kind: 'send', params };
}
