import { api } from '../client';
import type { Reply } from './types';

export const searchAPI = {
  users: (q: string): Reply => api.get('/search/users', { params: { q, limit: 10 } }),
};

export interface AccountSearchOptions {
  limit?: number;
  type?: string;
}

export const accountSearchAPI = {
  search: (q: string, options: AccountSearchOptions = {}): Reply =>
    api.get('/search/accounts', { params: { q, limit: options.limit, type: options.type } }),
  resolve: (ids: readonly string[]): Reply =>
    api.get('/search/accounts/resolve', { params: { ids: ids.join(',') } }),
};

export const placesAPI = {
  autocomplete: (input: string, country?: string, types?: string): Reply =>
    api.get('/places/autocomplete', { params: { input, country, types } }),
  details: (placeId: string): Reply =>
    api.get('/places/details', { params: { place_id: placeId } }),
};
