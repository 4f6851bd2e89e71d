import { describe, expect, it } from 'vitest';
import { parseOrder, type Order } from '../orderRecord';
import { timelineEntries } from './orderTimeline';

function order(fields: Record<string, unknown>): Order {
  const parsed = parseOrder({ _id: 'o1', order_number: '7', total: 1, ...fields });
  if (!parsed.ok) throw new Error(parsed.error);
  return parsed.order;
}

describe('the timeline', () => {
  it('adds the milestones no event records, and none that an event already has', () => {
    const entries = timelineEntries(
      order({
        created_at: '2026-03-01T08:00:00Z',
        updated_at: '2026-03-03T08:00:00Z',
        payment: { status: 'paid' },
        fulfillment_status: 'fulfilled',
        cancelled: true,
        timeline: [
          {
            type: 'paid',
            status: 'paid',
            message: 'Paid by M-Pesa',
            created_at: '2026-03-02T08:00:00Z',
            actor_name: 'Till 1',
          },
        ],
      }),
    );
    expect(entries.map((entry) => entry.text)).toEqual([
      'Order fulfilled',
      'Order cancelled',
      'Paid by M-Pesa',
      'Order placed',
    ]);
    expect(entries.filter((entry) => entry.icon === 'paid')).toHaveLength(1);
    expect(entries[2]?.actor).toBe('Till 1');
  });

  it('sorts newest first by created_at, else timestamp, with missing dates last as the epoch', () => {
    const entries = timelineEntries(
      order({
        timeline: [
          { status: 'created', message: 'undated' },
          { type: 'shipped', message: 'by timestamp', timestamp: '2026-05-01T00:00:00Z' },
          { status: 'confirmed', description: 'described', created_at: '2026-04-01T00:00:00Z' },
        ],
        internal_notes: [
          {
            type: 'note',
            message: 'call first',
            created_at: '2026-06-01T00:00:00Z',
            author: 'Amina',
          },
        ],
      }),
    );
    expect(entries.map((entry) => [entry.text, entry.icon, entry.actor])).toEqual([
      ['call first', 'note', 'Amina'],
      ['by timestamp', 'shipped', ''],
      ['described', 'confirmed', ''],
      ['undated', 'created', ''],
    ]);
  });

  it('shows an unknown kind as its word with a plain dot', () => {
    const [entry] = timelineEntries(
      order({ timeline: [{ status: 'created', type: 'refund_requested' }] }),
    );
    expect(entry).toMatchObject({ text: 'refund_requested', icon: 'dot' });
  });
});
