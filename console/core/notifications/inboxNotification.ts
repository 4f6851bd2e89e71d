/** An inbox notification as the backend sends it, checked at the edge. */
import { isRecord } from '../json';

export type WhatsAppStatus = 'queued' | 'sent' | 'delivered' | 'read' | 'failed';

export interface WhatsAppDelivery {
  status: string;
  failure_reason?: string;
}

export interface InboxNotification {
  _id: string;
  type: string;
  title: string;
  body: string;
  is_read: boolean;
  read_at: string | null;
  created_at: string | null;
  priority: string;
  action_url?: string;
  order_id?: string;
  product_id?: string;
  is_whatsapp: boolean;
  whatsapp?: WhatsAppDelivery;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function whatsappOf(value: unknown): WhatsAppDelivery | undefined {
  if (!isRecord(value)) return undefined;
  const reason = text(value.failure_reason);
  return {
    status: text(value.status) ?? '',
    ...(reason === undefined ? {} : { failure_reason: reason }),
  };
}

/**
 * One notification of a backend page, or null when it has no id: without one it could
 * be neither marked read nor told apart from its neighbours.
 */
export function parseInboxNotification(value: unknown): InboxNotification | null {
  if (!isRecord(value)) return null;
  const id = text(value._id);
  if (id === undefined || id === '') return null;
  const optional: Partial<InboxNotification> = {};
  const actionUrl = text(value.action_url);
  if (actionUrl !== undefined) optional.action_url = actionUrl;
  const orderId = text(value.order_id);
  if (orderId !== undefined && orderId !== '') optional.order_id = orderId;
  const productId = text(value.product_id);
  if (productId !== undefined && productId !== '') optional.product_id = productId;
  const whatsapp = whatsappOf(value.whatsapp);
  if (whatsapp !== undefined) optional.whatsapp = whatsapp;
  return {
    _id: id,
    type: text(value.type) ?? '',
    title: text(value.title) ?? '',
    body: text(value.body) ?? '',
    is_read: value.is_read === true,
    read_at: text(value.read_at) ?? null,
    created_at: text(value.created_at) ?? null,
    priority: text(value.priority) ?? 'normal',
    is_whatsapp: value.is_whatsapp === true,
    ...optional,
  };
}

export function parseInboxPage(items: readonly unknown[]): InboxNotification[] {
  return items
    .map(parseInboxNotification)
    .filter((item): item is InboxNotification => item !== null);
}
