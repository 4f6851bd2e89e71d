/**
 * The order's activity: its recorded events and notes, plus the milestones its fields
 * imply but no event records (older orders and offline sales carry few events).
 */
import type { Order, OrderEvent } from '../orderRecord';

export const TIMELINE_ICONS = [
  'created',
  'paid',
  'fulfilled',
  'cancelled',
  'note',
  'archived',
  'unarchived',
  'shipped',
  'delivered',
  'confirmed',
  'processing',
] as const;

export type TimelineIcon = (typeof TIMELINE_ICONS)[number] | 'dot';

export interface TimelineEntry {
  readonly icon: TimelineIcon;
  readonly text: string;
  readonly actor: string;
  readonly at: string | undefined;
}

function derivedEvents(order: Order): OrderEvent[] {
  const derived: OrderEvent[] = [
    { type: 'created', message: 'Order placed', created_at: order.created_at },
  ];
  if (order.payment?.status === 'paid') {
    derived.push({ type: 'paid', message: 'Payment received', created_at: order.created_at });
  }
  if (order.fulfillment_status === 'fulfilled') {
    derived.push({ type: 'fulfilled', message: 'Order fulfilled', created_at: order.updated_at });
  }
  if (order.cancelled === true) {
    derived.push({ type: 'cancelled', message: 'Order cancelled', created_at: order.updated_at });
  }
  return derived;
}

function eventTime(event: OrderEvent): number {
  const stamp = event.created_at ?? event.timestamp;
  const time = stamp === undefined ? Number.NaN : Date.parse(stamp);
  return Number.isNaN(time) ? 0 : time;
}

function iconOf(kind: string): TimelineIcon {
  return (TIMELINE_ICONS as readonly string[]).includes(kind) ? (kind as TimelineIcon) : 'dot';
}

/** Events newest first; a milestone is added only where no event has its status. */
export function timelineEntries(order: Order): TimelineEntry[] {
  const timeline = order.timeline ?? [];
  const recorded = new Set(timeline.map((event) => event.status).filter(Boolean));
  const events = [
    ...timeline,
    ...(order.internal_notes ?? []),
    ...derivedEvents(order).filter((event) => !recorded.has(event.type)),
  ];
  return events
    .map((event, index) => ({ event, index, time: eventTime(event) }))
    .sort((a, b) => b.time - a.time || a.index - b.index)
    .map(({ event }) => {
      const kind = event.type ?? event.status ?? 'created';
      return {
        icon: iconOf(kind),
        text: event.message ?? event.description ?? kind,
        actor: event.actor_name ?? event.author ?? '',
        at: event.created_at ?? event.timestamp,
      };
    });
}
