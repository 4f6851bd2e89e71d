/**
 * The customer list's loaded rows: up to 200 of the segment from the backend, else the
 * cached `customers` table. A load failure never shows as an error.
 */
import { create } from 'zustand';
import { customerAPI } from '../core/api';
import { cachedCustomers } from '../core/tables/queries';
import {
  DEFAULT_CUSTOMER_SORT,
  listQuery,
  parseSegments,
  type CustomerSort,
  type Segment,
} from './customerListView';
import { asCustomer, parseCustomerList, type Customer } from './customerRecord';

export interface CustomerListState {
  rows: readonly Customer[];
  /** True until the first answer (or the cache) arrives; shows the placeholder rows. */
  loading: boolean;
  segment: string;
  search: string;
  sort: CustomerSort;
  /** The seller's own segments, after the built-in ones. */
  segments: readonly Segment[];
  fromCache: boolean;
}

const initialState: CustomerListState = {
  rows: [],
  loading: true,
  segment: 'all',
  search: '',
  sort: DEFAULT_CUSTOMER_SORT,
  segments: [],
  fromCache: false,
};

export const useCustomerListStore = create<CustomerListState>()(() => initialState);

// A response is applied only while its number is the newest, so a slow answer to an older
// segment or search never overwrites a newer one.
let latestRequest = 0;

export async function loadCustomers(): Promise<void> {
  const request = ++latestRequest;
  const { segment, search, sort } = useCustomerListStore.getState();
  let rows: Customer[];
  let fromCache = false;
  try {
    const response = await customerAPI.list(listQuery(segment, search, sort));
    rows = parseCustomerList(response.data);
  } catch {
    rows = cachedCustomers(search.trim())
      .map(asCustomer)
      .filter((customer): customer is Customer => customer !== null);
    fromCache = true;
  }
  if (request !== latestRequest) return;
  useCustomerListStore.setState({ rows, loading: false, fromCache });
}

export function openCustomerList(): void {
  useCustomerListStore.setState({ ...initialState });
  void loadCustomers();
  void loadSegments();
}

export function chooseSegment(segment: string): void {
  useCustomerListStore.setState({ segment, loading: true });
  void loadCustomers();
}

export function setCustomerSearch(search: string): void {
  useCustomerListStore.setState({ search });
  void loadCustomers();
}

export function setCustomerSort(sort: CustomerSort): void {
  useCustomerListStore.setState({ sort });
  void loadCustomers();
}

async function loadSegments(): Promise<void> {
  try {
    const response = await customerAPI.segments.list();
    useCustomerListStore.setState({ segments: parseSegments(response.data) });
  } catch {
    // Without them only the built-in segments show.
  }
}
