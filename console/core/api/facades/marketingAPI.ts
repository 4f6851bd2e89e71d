import { api } from '../client';
import { resource } from './resource';
import type { Body, QueryParams, Reply } from './types';

export const voucherAPI = resource('/vouchers');

export const discountAPI = resource('/discounts');

export const giftCardAPI = {
  list: (params?: QueryParams): Reply => api.get('/gift-cards', { params }),
  get: (id: string): Reply => api.get(`/gift-cards/${id}`),
  create: (body: Body): Reply => api.post('/gift-cards', body),
  update: (id: string, body: Body): Reply => api.put(`/gift-cards/${id}`, body),
  deactivate: (id: string): Reply => api.delete(`/gift-cards/${id}`),
  sendNotification: (id: string): Reply => api.post(`/gift-cards/${id}/send-notification`),
  lookup: (code: string): Reply => api.post('/gift-cards/lookup', { code }),
  redeem: (body: Body): Reply => api.post('/gift-cards/redeem', body),
};
