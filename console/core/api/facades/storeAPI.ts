import { isRecord, type JsonObject } from '../../json';
import { nowIso } from '../../platform/clock';
import { api } from '../client';
import type { Body, QueryParams, Reply } from './types';

const UPLOAD_TIMEOUT_MS = 60_000;
const MULTIPART = { 'Content-Type': 'multipart/form-data' };

function upload(container: string, form: FormData): Reply {
  return api.post(`/storage/upload?container=${container}`, form, {
    headers: MULTIPART,
    timeout: UPLOAD_TIMEOUT_MS,
  });
}

/** A container named by a caller is ignored: seller assets have one home. */
type SellerAssetUpload = (form: FormData, container?: string) => Reply;
const uploadSellerAsset: SellerAssetUpload = (form) => upload('seller-assets', form);

/** Multipart uploads. */
export const storageAPI = {
  upload: uploadSellerAsset,
  uploadKYCDocument: (form: FormData): Reply => upload('kyc-documents', form),
};

export const staffAPI = {
  list: (): Reply => api.get('/staff'),
  invite: (body: Body): Reply => api.post('/staff/invite', body),
  update: (id: string, body: Body): Reply => api.put(`/staff/${id}`, body),
  updateMyProfile: (body: Body): Reply => api.put('/staff/me', body),
  revoke: (id: string): Reply => api.delete(`/staff/${id}`),
  revokeInvitation: (id: string): Reply => api.delete(`/staff/invitations/${id}`),
  resendInvitation: (id: string): Reply => api.post(`/staff/invitations/${id}/resend`),
  getInviteInfo: (token: string): Reply => api.get(`/invites/${token}`),
  acceptInvite: (token: string, body: Body): Reply => api.post(`/invites/${token}/accept`, body),
};

export const themeAPI = {
  list: (): Reply => api.get('/sellers/me/themes'),
  templates: (): Reply => api.get('/sellers/me/themes/templates'),
  get: (id: string): Reply => api.get(`/sellers/me/themes/${id}`),
  create: (body?: Body): Reply => api.post('/sellers/me/themes', body ?? {}),
  update: (id: string, body: Body): Reply => api.patch(`/sellers/me/themes/${id}`, body),
  publish: (id: string): Reply => api.post(`/sellers/me/themes/${id}/publish`),
  duplicate: (id: string): Reply => api.post(`/sellers/me/themes/${id}/duplicate`),
  delete: (id: string): Reply => api.delete(`/sellers/me/themes/${id}`),
};

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** A media record made from an upload answer that carried no `asset`. */
function mediaRecordFrom(body: unknown, file: File, alt: string | undefined): JsonObject {
  const answer = isRecord(body) ? body : {};
  return {
    _id: text(answer.uuid) ?? '',
    seller_id: '',
    blob_url: text(answer.blob_url) ?? text(answer.url) ?? '',
    container: 'theme-assets',
    filename: file.name,
    content_type: file.type,
    size: file.size,
    alt: alt ?? '',
    uploaded_at: nowIso(),
  };
}

export const mediaAPI = {
  list: (params?: QueryParams): Reply => api.get('/sellers/me/media', { params }),
  update: (id: string, body: Body): Reply => api.patch(`/sellers/me/media/${id}`, body),
  delete: (id: string): Reply => api.delete(`/sellers/me/media/${id}`),
  /** Uploads a theme asset and yields its media record. */
  upload: async (file: File, alt?: string): Promise<unknown> => {
    const form = new FormData();
    form.append('file', file);
    const { data } = await upload('theme-assets', form);
    const record: unknown =
      isRecord(data) && data.asset !== undefined && data.asset !== null
        ? data.asset
        : mediaRecordFrom(data, file, alt);
    const id = isRecord(record) ? record._id : undefined;
    if (alt === undefined || alt === '' || typeof id !== 'string' || id === '') return record;
    try {
      return (await mediaAPI.update(id, { alt })).data;
    } catch {
      return record;
    }
  },
};
