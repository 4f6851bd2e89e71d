import { api } from '../client';
import type { Body, QueryParams, Reply } from './types';

export const orderAPI = {
  list: (params?: QueryParams): Reply => api.get('/orders', { params }),
  get: (id: string): Reply => api.get(`/orders/${id}`),
  create: (body: Body): Reply => api.post('/orders/seller', body),
  updateDraft: (id: string, body: Body): Reply => api.put(`/orders/${id}/draft`, body),
  deleteDraft: (id: string): Reply => api.delete(`/orders/${id}`),
  cancel: (id: string): Reply => api.post(`/orders/${id}/cancel`),
  setShippingQuote: (id: string, cost: number): Reply =>
    api.post(`/orders/${id}/shipping-quote`, { shipping_cost: cost }),
  fulfill: (id: string, body?: Body): Reply => api.post(`/orders/${id}/fulfill`, body ?? {}),
  archive: (id: string): Reply => api.post(`/orders/${id}/archive`),
  unarchive: (id: string): Reply => api.post(`/orders/${id}/unarchive`),
  addNote: (id: string, note: string): Reply => api.post(`/orders/${id}/notes`, { note }),
  updateTags: (id: string, tags: readonly string[]): Reply => api.patch(`/orders/${id}`, { tags }),
  sendInvoice: (id: string): Reply => api.post(`/orders/${id}/send-invoice`),
  markPaid: (id: string): Reply => api.post(`/orders/${id}/mark-paid`),
  retryEtims: (id: string): Reply => api.post(`/orders/${id}/retry-etims`),
  downloadInvoicePdf: (id: string): Reply =>
    api.get(`/orders/${id}/invoice-pdf`, { responseType: 'blob' }),
  abandonedCheckouts: (params?: QueryParams): Reply => api.get('/orders/abandoned', { params }),
  sendRecovery: (id: string): Reply => api.post(`/orders/${id}/send-recovery`),
};

export const invoiceAPI = {
  list: (params?: QueryParams): Reply => api.get('/invoices', { params }),
  get: (id: string): Reply => api.get(`/invoices/${id}`),
  create: (body: Body): Reply => api.post('/invoices', body),
  update: (id: string, body: Body): Reply => api.put(`/invoices/${id}`, body),
  deleteDraft: (id: string): Reply => api.delete(`/invoices/${id}`),
  send: (id: string): Reply => api.post(`/invoices/${id}/send`),
  markPaid: (id: string): Reply => api.post(`/invoices/${id}/mark-paid`),
  void: (id: string, reason: string): Reply => api.post(`/invoices/${id}/void`, { reason }),
  remind: (id: string): Reply => api.post(`/invoices/${id}/remind`),
  searchCustomers: (q?: string): Reply =>
    api.get('/invoices/customers/search', q === undefined ? {} : { params: { q } }),
  /** One customer by id, in the search's shape, however old the record. */
  findCustomer: (customerId: string): Reply =>
    api.get('/invoices/customers/search', { params: { id: customerId } }),
  unbilledOrders: (customerId: string): Reply =>
    api.get(`/invoices/customers/${customerId}/unbilled-orders`),
};

export const posAPI = {
  checkout: (body: Body): Reply => api.post('/sellers/me/pos/checkout', body),
  sale: (body: Body): Reply => api.post('/sellers/me/pos/sale', body),
  paymentStatus: (orderId: string): Reply =>
    api.get(`/sellers/me/pos/orders/${orderId}/payment-status`),
  retryStk: (orderId: string, phone?: string): Reply =>
    api.post(`/sellers/me/pos/orders/${orderId}/retry-stk`, phone === undefined ? {} : { phone }),
  validateVoucher: (body: Body): Reply => api.post('/sellers/me/pos/voucher/validate', body),
};
