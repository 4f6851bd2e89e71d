/** Facades that yield the response body (or a value made from it) instead of the response. */
import { isRecord } from '../../json';
import { api } from '../client';
import type { Body, QueryParams } from './types';

async function body(reply: Promise<{ data: unknown }>): Promise<unknown> {
  return (await reply).data;
}

async function nothing(reply: Promise<unknown>): Promise<void> {
  await reply;
}

function listField(value: unknown, field: string): unknown[] {
  const list = isRecord(value) ? value[field] : undefined;
  return Array.isArray(list) ? list : [];
}

function numberField(value: unknown, field: string): number {
  const number = Number(isRecord(value) ? value[field] : undefined);
  return Number.isFinite(number) ? number : 0;
}

export const menuAPI = {
  list: async (): Promise<unknown> => {
    const data = await body(api.get('/menus'));
    return isRecord(data) && data.menus !== undefined ? data.menus : data;
  },
  get: (id: string) => body(api.get(`/menus/${id}`)),
  create: (payload: Body) => body(api.post('/menus', payload)),
  update: (id: string, payload: Body) => body(api.put(`/menus/${id}`, payload)),
  delete: (id: string) => nothing(api.delete(`/menus/${id}`)),
};

export const pageAPI = {
  list: (params?: QueryParams) => body(api.get('/pages', { params })),
  get: (id: string) => body(api.get(`/pages/${id}`)),
  create: (payload: Body) => body(api.post('/pages', payload)),
  update: (id: string, payload: Body) => body(api.put(`/pages/${id}`, payload)),
  delete: (id: string) => nothing(api.delete(`/pages/${id}`)),
};

export const printTemplateAPI = {
  list: async (type?: string): Promise<unknown[]> =>
    listField(
      await body(
        api.get('/sellers/me/print-templates', type === undefined ? {} : { params: { type } }),
      ),
      'templates',
    ),
  get: (id: string) => body(api.get(`/sellers/me/print-templates/${id}`)),
  create: (payload: Body) => body(api.post('/sellers/me/print-templates', payload)),
  update: (id: string, payload: Body) =>
    nothing(api.put(`/sellers/me/print-templates/${id}`, payload)),
  delete: (id: string) => nothing(api.delete(`/sellers/me/print-templates/${id}`)),
};

export interface NotificationPage {
  items: unknown[];
  unread_count: number;
}

export const notificationsAPI = {
  list: async (params?: QueryParams): Promise<NotificationPage> => {
    const data = await body(api.get('/sellers/me/notifications', { params }));
    return { items: listField(data, 'items'), unread_count: numberField(data, 'unread_count') };
  },
  unreadCount: async (): Promise<number> =>
    numberField(await body(api.get('/sellers/me/notifications/unread-count')), 'unread_count'),
  markRead: async (payload: Body): Promise<{ modified: number; unread_count: number }> => {
    const data = await body(api.post('/sellers/me/notifications/mark-read', payload));
    return {
      modified: numberField(data, 'modified'),
      unread_count: numberField(data, 'unread_count'),
    };
  },
};

export const whatsappRecipientsAPI = {
  list: async (): Promise<unknown[]> =>
    listField(await body(api.get('/sellers/me/whatsapp-recipients')), 'items'),
  add: (payload: Body) => body(api.post('/sellers/me/whatsapp-recipients', payload)),
  verify: (id: string, pin: string) =>
    body(api.post(`/sellers/me/whatsapp-recipients/${id}/verify`, { pin })),
  resend: (id: string) => nothing(api.post(`/sellers/me/whatsapp-recipients/${id}/resend-otp`)),
  patch: (id: string, payload: Body) =>
    body(api.patch(`/sellers/me/whatsapp-recipients/${id}`, payload)),
  softDelete: (id: string) => nothing(api.delete(`/sellers/me/whatsapp-recipients/${id}`)),
};

export const notificationPreferencesAPI = {
  get: () => body(api.get('/sellers/me/notification-preferences')),
  update: (payload: Body) => body(api.put('/sellers/me/notification-preferences', payload)),
  catalog: () => body(api.get('/sellers/me/notification-preferences/events')),
};
