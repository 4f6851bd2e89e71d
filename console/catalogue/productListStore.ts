/**
 * The Products tab's loaded rows: pages of the seller's products from the backend, or the
 * cached `products` table when the backend cannot be reached.
 */
import { create } from 'zustand';
import { categoryAPI, productAPI } from '../core/api';
import { cachedProducts } from '../core/tables/queries';
import {
  PRODUCT_PAGE_SIZE,
  shouldLoadMore,
  statusCountsOf,
  type ProductStatusFilter,
  type StatusCounts,
} from './productListView';
import {
  categoryNameMap,
  parseCategories,
  parseProductPage,
  parseProducts,
  type Product,
} from './productRecord';

export interface ProductListState {
  rows: readonly Product[];
  total: number;
  page: number;
  filter: ProductStatusFilter;
  loading: boolean;
  loadingMore: boolean;
  refreshing: boolean;
  loadError: boolean;
  /** True while the rows come from the device's cache instead of the backend. */
  fromCache: boolean;
  categoryNames: ReadonlyMap<string, string>;
  /** The whole catalogue's counts by status; null until known. */
  statusCounts: StatusCounts | null;
}

const initialState: ProductListState = {
  rows: [],
  total: 0,
  page: 0,
  filter: 'all',
  loading: true,
  loadingMore: false,
  refreshing: false,
  loadError: false,
  fromCache: false,
  categoryNames: new Map(),
  statusCounts: null,
};

export const useProductListStore = create<ProductListState>()(() => initialState);

// Each load takes a number; an answer is applied only while its number is the newest, so
// a slow page of the previous filter never lands in the new filter's list.
let latestRequest = 0;

async function loadPage(page: number, mode: 'open' | 'refresh' | 'more'): Promise<void> {
  const request = ++latestRequest;
  const { filter } = useProductListStore.getState();
  useProductListStore.setState({
    loadError: false,
    ...(mode === 'open' ? { loading: true } : {}),
    ...(mode === 'refresh' ? { refreshing: true } : {}),
    ...(mode === 'more' ? { loadingMore: true } : {}),
  });
  try {
    const response = await productAPI.listMine({
      page,
      limit: PRODUCT_PAGE_SIZE,
      ...(filter === 'all' ? {} : { status: filter }),
    });
    if (request !== latestRequest) return;
    const { products, total } = parseProductPage(response.data);
    useProductListStore.setState((state) => ({
      rows: page === 1 ? products : [...state.rows, ...products],
      total,
      page,
      fromCache: false,
    }));
  } catch {
    if (request !== latestRequest) return;
    // A later page that fails changes nothing; the first one falls back to the cache.
    if (page === 1) {
      const cached = parseProducts(cachedProducts(filter));
      if (cached.length > 0) {
        useProductListStore.setState({
          rows: cached,
          total: cached.length,
          page: 1,
          fromCache: true,
        });
      } else {
        useProductListStore.setState({ rows: [], total: 0, loadError: true, fromCache: false });
      }
    }
  } finally {
    if (request === latestRequest) {
      useProductListStore.setState({ loading: false, loadingMore: false, refreshing: false });
    }
  }
}

let latestCounts = 0;

/**
 * The catalogue's counts by status, one small request each; offline, counted from the
 * cache, which holds the whole catalogue.
 */
async function loadStatusCounts(): Promise<void> {
  const request = ++latestCounts;
  let counts: StatusCounts | null;
  try {
    const totalOf = async (status: string | null) => {
      const response = await productAPI.listMine({
        limit: 1,
        ...(status === null ? {} : { status }),
      });
      return parseProductPage(response.data).total;
    };
    const [total, active, draft, archived] = await Promise.all([
      totalOf(null),
      totalOf('active'),
      totalOf('draft'),
      totalOf('archived'),
    ]);
    counts = { total, active, draft, archived };
  } catch {
    const cached = parseProducts(cachedProducts('all'));
    counts = cached.length > 0 ? statusCountsOf(cached) : null;
  }
  if (request === latestCounts) useProductListStore.setState({ statusCounts: counts });
}

/** The screen opened: page 1, the catalogue's counts and, once per screen, the category names. */
export function openProductList(): void {
  useProductListStore.setState({ ...initialState });
  void loadPage(1, 'open');
  void loadStatusCounts();
  void loadCategoryNames();
}

export function refreshProducts(): Promise<void> {
  void loadStatusCounts();
  return loadPage(1, 'refresh');
}

export function retryProducts(): Promise<void> {
  return loadPage(1, 'open');
}

export function setProductFilter(filter: ProductStatusFilter): void {
  if (useProductListStore.getState().filter === filter) return;
  useProductListStore.setState({ filter, rows: [], total: 0, page: 0 });
  void loadPage(1, 'open');
}

/** The end of the loaded rows was reached: the next page, when there is one. */
export function loadMoreProducts(): void {
  const state = useProductListStore.getState();
  const busy = state.loading || state.loadingMore || state.refreshing;
  if (state.fromCache) return;
  if (!shouldLoadMore({ loadedCount: state.rows.length, total: state.total, loading: busy })) {
    return;
  }
  void loadPage(state.page + 1, 'more');
}

async function loadCategoryNames(): Promise<void> {
  try {
    const response = await categoryAPI.list();
    useProductListStore.setState({
      categoryNames: categoryNameMap(parseCategories(response.data)),
    });
  } catch {
    // Without categories the Category cells show "—" and names are not searchable.
  }
}
