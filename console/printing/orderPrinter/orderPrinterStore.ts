/**
 * `useOrderPrinterStore`: the bulk-print screen's state while it is open: the orders
 * loaded so far, their full records fetched for preview and print, the selection, the
 * search, filter and page, and the chosen document type. Nothing is kept on the device.
 */
import { create } from 'zustand';
import { orderAPI } from '../../core/api/facades/salesAPI';
import { isRecord } from '../../core/json';
import type { DocumentOrder } from '../templates/documentData';
import type { DocumentType } from '../templates/documentTypes';
import {
  filterOrders,
  pageOfOrders,
  toggleAllVisible,
  toggleSelected,
  type FulfilmentFilter,
  type ListedOrder,
} from './orderList';
import { loadAllOrders, ORDER_PAGE_LIMIT } from './orderPages';

export interface OrderPrinterState {
  orders: ListedOrder[];
  /** True until the first page has answered (or failed). */
  isLoading: boolean;
  /** Full order records by id, fetched once each while the screen is open. */
  details: Readonly<Record<string, DocumentOrder>>;
  selected: readonly string[];
  search: string;
  filter: FulfilmentFilter;
  page: number;
  type: DocumentType;
  /** Starts loading every order; the returned function stops it when the screen goes. */
  open: () => () => void;
  setSearch: (search: string) => void;
  setFilter: (filter: FulfilmentFilter) => void;
  setPage: (page: number) => void;
  setType: (type: DocumentType) => void;
  toggle: (id: string, ticked: boolean) => void;
  /** Selects, or once it can add none deselects, the orders on the page shown. */
  toggleAllVisible: () => void;
  /** Fetches the full record of an order unless it is held or on its way. */
  fetchDetail: (id: string) => Promise<void>;
  /** The full records of the selected orders, in selection order, fetching what is missing. */
  selectedDetails: () => Promise<DocumentOrder[]>;
}

/** The order of a detail answer: the body itself, or under `order`. */
function detailOf(data: unknown, id: string): DocumentOrder {
  const order = isRecord(data) && isRecord(data.order) ? data.order : data;
  if (!isRecord(order)) throw new Error(`The backend sent no order for ${id}`);
  return order;
}

const fetchOrder = async (id: string) => detailOf((await orderAPI.get(id)).data, id);

export const useOrderPrinterStore = create<OrderPrinterState>()((set, get) => {
  // Requests in flight, so a detail is asked for once however often it is wanted.
  let pending = new Map<string, Promise<DocumentOrder>>();
  let session = 0;

  const detail = (id: string): Promise<DocumentOrder> => {
    const held = get().details[id];
    if (held !== undefined) return Promise.resolve(held);
    let request = pending.get(id);
    if (request === undefined) {
      const owner = session;
      request = fetchOrder(id).then(
        (order) => {
          if (owner === session) set({ details: { ...get().details, [id]: order } });
          return order;
        },
        (error: unknown) => {
          if (owner === session) pending.delete(id);
          throw error;
        },
      );
      pending.set(id, request);
    }
    return request;
  };

  return {
    orders: [],
    isLoading: true,
    details: {},
    selected: [],
    search: '',
    filter: 'all',
    page: 1,
    type: 'invoice',

    open() {
      session += 1;
      const owner = session;
      pending = new Map();
      set({
        orders: [],
        isLoading: true,
        details: {},
        selected: [],
        search: '',
        filter: 'all',
        page: 1,
        type: 'invoice',
      });
      const stopped = () => owner !== session;
      void loadAllOrders({
        fetchPage: async (page) => (await orderAPI.list({ page, limit: ORDER_PAGE_LIMIT })).data,
        append: (orders) => {
          set({ orders: [...get().orders, ...orders], isLoading: false });
        },
        stopped,
      }).finally(() => {
        if (!stopped()) set({ isLoading: false });
      });
      return () => {
        if (owner === session) session += 1;
      };
    },

    setSearch: (search) => {
      set({ search, page: 1 });
    },
    setFilter: (filter) => {
      set({ filter, page: 1 });
    },
    setPage: (page) => {
      set({ page });
    },
    setType: (type) => {
      set({ type });
    },
    toggle: (id, ticked) => {
      set({ selected: toggleSelected(get().selected, id, ticked) });
    },
    toggleAllVisible: () => {
      const { orders, filter, search, page, selected } = get();
      const { rows } = pageOfOrders(filterOrders(orders, filter, search), page);
      set({ selected: toggleAllVisible(selected, rows) });
    },

    async fetchDetail(id) {
      try {
        await detail(id);
      } catch (error) {
        console.warn('[printing] Failed to load order detail', error);
      }
    },

    selectedDetails: () => Promise.all(get().selected.map(detail)),
  };
});
