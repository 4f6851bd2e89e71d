/**
 * Where a notification leads. The backend names console routes with their route groups
 * ("/(app)/order/123"); the router's paths leave the groups out ("/order/123").
 */
import { isRecord } from '../json';

export const INBOX_PATH = '/notifications';
export const TRANSACTIONS_PATH = '/finance/transactions';
export const ORDERS_PATH = '/orders';

const PAYMENT_TYPES = new Set(['c2b', 'payout', 'payout_sent', 'card_settled']);

/** "/(app)/(tabs)/orders" → "/orders", "/(app)/(tabs)" → "/"; a path without groups is kept. */
export function routerPath(route: string): string {
  const [pathPart = '', ...rest] = route.split(/(?=[?#])/);
  const segments = pathPart
    .split('/')
    .filter((segment) => segment !== '' && !/^\(.*\)$/.test(segment));
  // A group's index route is the group's own path.
  if (segments.at(-1) === 'index') segments.pop();
  return `/${segments.join('/')}${rest.join('')}`;
}

/** An address outside the console, which opens in the system's browser rather than the router. */
export function isExternalLink(link: string): boolean {
  return /^https?:\/\//i.test(link);
}

/** The router path for a console route, or the address itself for an outside link. */
export function linkTarget(link: string): string {
  const trimmed = link.trim();
  if (isExternalLink(trimmed)) return trimmed;
  return routerPath(trimmed.startsWith('/') ? trimmed : `/${trimmed}`);
}

/**
 * The screen a tapped notification opens: its `action_url` when it has one, else one
 * chosen by its `type`; null when there is nothing to open.
 */
export function deeplinkForNotification(data: unknown): string | null {
  if (!isRecord(data)) return null;
  const actionUrl = data.action_url;
  if (typeof actionUrl === 'string' && actionUrl.trim() !== '') return linkTarget(actionUrl);
  const type = data.type;
  if (typeof type !== 'string') return null;
  if (PAYMENT_TYPES.has(type)) return TRANSACTIONS_PATH;
  if (type === 'order_update') {
    const orderId = data.order_id;
    return typeof orderId === 'string' && orderId.trim() !== ''
      ? `/order/${encodeURIComponent(orderId.trim())}`
      : ORDERS_PATH;
  }
  return INBOX_PATH;
}
