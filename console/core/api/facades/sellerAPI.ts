import { api } from '../client';
import type { Body, QueryParams, Reply } from './types';

const DOMAIN_LOOKUP_TIMEOUT_MS = 30_000;

/** The signed-in seller's own resources. */
export const sellerAPI = {
  getProfile: (): Reply => api.get('/sellers/me'),
  updateProfile: (body: Body): Reply => api.put('/sellers/me', body),
  getDashboard: (): Reply => api.get('/sellers/me/dashboard'),
  sendChangeEmailCode: (body: Body): Reply => api.post('/sellers/me/change-email/send-code', body),
  verifyChangeEmail: (body: Body): Reply => api.post('/sellers/me/change-email/verify', body),

  getLocations: (): Reply => api.get('/sellers/me/locations'),
  addLocation: (body: Body): Reply => api.post('/sellers/me/locations', body),
  updateLocation: (id: string, body: Body): Reply => api.put(`/sellers/me/locations/${id}`, body),
  deleteLocation: (id: string): Reply => api.delete(`/sellers/me/locations/${id}`),

  getPayoutSettings: (): Reply => api.get('/sellers/me/payout-settings'),
  updatePayoutSettings: (body: Body): Reply => api.put('/sellers/me/payout-settings', body),
  deletePayoutSettings: (password: string): Reply =>
    api.delete('/sellers/me/payout-settings', { data: { password } }),
  verifyPayoutPassword: (password: string): Reply =>
    api.post('/sellers/me/payout/verify-password', { password }),
  listPayoutBanks: (type?: string): Reply =>
    api.get('/sellers/payout/banks', type === undefined ? {} : { params: { type } }),

  getKYC: (): Reply => api.get('/sellers/me/kyc'),
  submitKYC: (body: Body): Reply => api.post('/sellers/me/kyc/submit', body),

  getFinanceSummary: (): Reply => api.get('/sellers/me/finance/summary'),
  getFinanceReports: (params?: QueryParams): Reply =>
    api.get('/sellers/me/finance/reports', { params }),
  exportFinanceReports: (params?: QueryParams): Reply =>
    api.get('/sellers/me/finance/reports/export', {
      params,
      responseType: params?.format === 'csv' ? 'text' : 'arraybuffer',
    }),
  getFinancePreferences: (): Reply => api.get('/sellers/me/finance/preferences'),
  updateFinancePreferences: (body: Body): Reply =>
    api.patch('/sellers/me/finance/preferences', body),
  getTransactions: (params?: QueryParams): Reply => api.get('/sellers/me/transactions', { params }),
  exportTransactions: (params?: QueryParams): Reply =>
    api.get('/sellers/me/transactions/export', { params, responseType: 'text' }),

  registerPushToken: (body: Body): Reply => api.post('/sellers/me/push-tokens', body),
  deletePushToken: (token: string): Reply =>
    api.delete(`/sellers/me/push-tokens/${encodeURIComponent(token)}`),

  getAnalytics: (params?: QueryParams): Reply => api.get('/sellers/me/analytics', { params }),
  getMarketing: (params?: QueryParams): Reply => api.get('/sellers/me/marketing', { params }),

  listPrograms: (): Reply => api.get('/sellers/me/programs'),
  createProgram: (body: Body): Reply => api.post('/sellers/me/programs', body),
  getProgram: (id: string): Reply => api.get(`/sellers/me/programs/${id}`),
  updateProgram: (id: string, body: Body): Reply => api.put(`/sellers/me/programs/${id}`, body),
  listPromoters: (id: string): Reply => api.get(`/sellers/me/programs/${id}/promoters`),
  invitePromoter: (id: string, body: Body): Reply =>
    api.post(`/sellers/me/programs/${id}/promoters`, body),
  suggestedPromoters: (id: string): Reply =>
    api.get(`/sellers/me/programs/${id}/suggested-promoters`),
  updatePromoterStatus: (id: string, promoterId: string, status: string): Reply =>
    api.patch(`/sellers/me/programs/${id}/promoters/${promoterId}`, { status }),
  listProgramLedger: (id: string): Reply => api.get(`/sellers/me/programs/${id}/ledger`),
  getPromoterDebt: (): Reply => api.get('/sellers/me/programs/debt'),
  initPromoterDebtDeposit: (amountCents?: number): Reply =>
    api.post('/sellers/me/programs/debt/deposit', { amount_cents: amountCents ?? 0 }),
  verifyPromoterDebtDeposit: (reference: string): Reply =>
    api.post('/sellers/me/programs/debt/deposit/verify', { reference }),
  getProgramsSummary: (): Reply => api.get('/sellers/me/programs/summary'),

  getDomains: (): Reply => api.get('/sellers/me/domains'),
  addDomain: (body: Body): Reply => api.post('/sellers/me/domains', body),
  verifyDomain: (id: string): Reply => api.post(`/sellers/me/domains/${id}/verify`),
  setPrimaryDomain: (id: string): Reply => api.put(`/sellers/me/domains/${id}/primary`),
  deleteDomain: (id: string): Reply => api.delete(`/sellers/me/domains/${id}`),
  searchDomains: (q: string, years = 1): Reply =>
    api.get('/sellers/me/domains/search', {
      params: { q, years },
      timeout: DOMAIN_LOOKUP_TIMEOUT_MS,
    }),
  quoteDomain: (domain: string, years = 1): Reply =>
    api.get('/sellers/me/domains/quote', {
      params: { domain, years },
      timeout: DOMAIN_LOOKUP_TIMEOUT_MS,
    }),
  purchaseDomain: (body: Body): Reply => api.post('/sellers/me/domains/purchase', body),
  listDomainPurchases: (): Reply => api.get('/sellers/me/domains/purchases'),
  setDomainAutoRenew: (id: string, on: boolean): Reply =>
    api.put(`/sellers/me/domains/purchases/${id}/auto-renew`, { auto_renew: on }),
  renewDomainNow: (id: string): Reply => api.post(`/sellers/me/domains/purchases/${id}/renew-now`),
  cancelDomainPurchase: (id: string): Reply => api.delete(`/sellers/me/domains/purchases/${id}`),
  verifyDomainPurchase: (id: string, reference: string): Reply =>
    api.post(`/sellers/me/domains/purchases/${id}/verify`, { reference }),
};
