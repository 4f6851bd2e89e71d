import { customerAPI } from '../api/facades/customerAPI';
import { productAPI } from '../api/facades/catalogueAPI';
import { orderAPI } from '../api/facades/salesAPI';
import type { SearchSources } from './paletteSearch';

/** The palette's searches as the backend answers them. */
export const backendSearchSources: SearchSources = {
  listProducts: async (params) => (await productAPI.listMine(params)).data,
  listOrders: async (params) => (await orderAPI.list(params)).data,
  listCustomers: async (params) => (await customerAPI.list(params)).data,
};
