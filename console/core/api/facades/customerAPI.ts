import { api } from '../client';
import { buildExportQuery, withQuery } from '../query';
import type { Body, QueryParams, Reply } from './types';

const EXPORT_TIMEOUT_MS = 120_000;
const IMPORT_PREFLIGHT_TIMEOUT_MS = 60_000;
const IMPORT_TIMEOUT_MS = 120_000;
const MULTIPART = { 'Content-Type': 'multipart/form-data' };

/** Customers; "buyers" on the wire. */
export const customerAPI = {
  list: (params?: QueryParams): Reply => api.get('/buyers', { params }),
  get: (id: string): Reply => api.get(`/buyers/${id}`),
  create: (body: Body): Reply => api.post('/buyers', body),
  update: (id: string, body: Body): Reply => api.patch(`/buyers/${id}`, body),
  delete: (id: string, force?: boolean): Reply =>
    api.delete(`/buyers/${id}`, force === true ? { params: { force: true } } : {}),
  merge: (id: string, duplicateIds: readonly string[], dryRun = false): Reply =>
    api.post(`/buyers/${id}/merge`, { duplicate_ids: duplicateIds, dry_run: dryRun }),
  sendInvite: (id: string): Reply => api.post(`/buyers/${id}/invite`),
  requestData: (id: string): Reply => api.post(`/buyers/${id}/gdpr-request`),
  erase: (id: string): Reply => api.post(`/buyers/${id}/gdpr-erase`),
  bulk: (body: Body): Reply => api.post('/buyers/bulk', body),
  exportCsv: (filters: QueryParams = {}): Reply =>
    api.post(withQuery('/buyers/export', buildExportQuery(filters)), null, {
      responseType: 'blob',
      timeout: EXPORT_TIMEOUT_MS,
    }),
  importPreflight: (form: FormData): Reply =>
    api.post('/buyers/import/preflight', form, {
      headers: MULTIPART,
      timeout: IMPORT_PREFLIGHT_TIMEOUT_MS,
    }),
  importCsv: (form: FormData): Reply =>
    api.post('/buyers/import', form, { headers: MULTIPART, timeout: IMPORT_TIMEOUT_MS }),
  segments: {
    list: (): Reply => api.get('/buyers/segments'),
    get: (id: string): Reply => api.get(`/buyers/segments/${id}`),
    create: (body: Body): Reply => api.post('/buyers/segments', body),
    update: (id: string, body: Body): Reply => api.patch(`/buyers/segments/${id}`, body),
    delete: (id: string): Reply => api.delete(`/buyers/segments/${id}`),
    evaluate: (body: Body): Reply => api.post('/buyers/segments/evaluate', body),
  },
  storeCredit: {
    adjust: (id: string, body: Body): Reply => api.post(`/buyers/${id}/store-credit/adjust`, body),
    transactions: (id: string): Reply => api.get(`/buyers/${id}/store-credit/transactions`),
  },
};
