import { describe, expect, it } from 'vitest';
import type { InboxNotification } from './inboxNotification';
import {
  emptyInboxState,
  filterInbox,
  groupByDay,
  inboxFigures,
  priorityChip,
  whatsappMark,
  type InboxFilter,
} from './inboxView';

// Local times, so the day boundaries hold in any time zone the tests run in.
const NOW = new Date(2025, 2, 12, 9, 30).getTime();
const at = (day: number, hour: number, minute = 0) =>
  new Date(2025, 2, day, hour, minute).toISOString();

function note(id: string, fields: Partial<InboxNotification> = {}): InboxNotification {
  return {
    _id: id,
    type: 'system',
    title: `Title ${id}`,
    body: '',
    is_read: false,
    read_at: null,
    created_at: at(12, 8),
    priority: 'normal',
    is_whatsapp: false,
    ...fields,
  };
}

const inbox: InboxNotification[] = [
  note('order', { type: 'order_update', title: 'New order KV-1042', body: 'Ksh 1,200 · POS' }),
  note('order-linked', { type: 'system', order_id: 'o7', is_read: true }),
  note('payout', { type: 'payout', title: 'Payout sent', is_read: true }),
  note('c2b', { type: 'c2b', body: 'M-Pesa paybill payment' }),
  note('product', { type: 'product', title: 'Low stock: Sugar 2kg' }),
  note('product-linked', { product_id: 'p1', is_read: true }),
  note('other', { type: 'welcome', title: 'Welcome to Kovrin' }),
];

const ids = (items: readonly InboxNotification[]) => items.map((item) => item._id);

describe('filterInbox', () => {
  it.each<[InboxFilter, string[]]>([
    ['all', ids(inbox)],
    ['unread', ['order', 'c2b', 'product', 'other']],
    ['orders', ['order', 'order-linked']],
    ['payments', ['payout', 'c2b']],
    ['products', ['product', 'product-linked']],
  ])('the %s filter keeps %j', (filter, expected) => {
    expect(ids(filterInbox(inbox, filter, ''))).toEqual(expected);
  });

  it('searches title and body, trimmed and in any case, within the filter', () => {
    expect(ids(filterInbox(inbox, 'all', '  m-PESA '))).toEqual(['c2b']);
    expect(ids(filterInbox(inbox, 'all', 'kv-1042'))).toEqual(['order']);
    expect(ids(filterInbox(inbox, 'products', 'kv-1042'))).toEqual([]);
  });
});

describe('groupByDay', () => {
  it('splits at local midnight and the midnight before, keeping the order, dropping empty groups', () => {
    const items = [
      note('today-first', { created_at: at(12, 0, 0) }),
      note('yesterday-late', { created_at: at(11, 23, 59) }),
      note('yesterday-early', { created_at: at(11, 0, 0) }),
      note('earlier', { created_at: at(10, 23, 59) }),
      note('undated', { created_at: null }),
    ];
    expect(groupByDay(items, NOW).map((group) => [group.title, ids(group.items)])).toEqual([
      ['Today', ['today-first']],
      ['Yesterday', ['yesterday-late', 'yesterday-early']],
      ['Earlier', ['earlier', 'undated']],
    ]);
    expect(groupByDay([note('old', { created_at: at(1, 9) })], NOW).map((g) => g.title)).toEqual([
      'Earlier',
    ]);
  });
});

describe('inboxFigures', () => {
  it('counts unread, since local midnight, and the 7 days before the screen opened', () => {
    const openedAt = NOW;
    const weekBack = openedAt - 604_800_000;
    const items = [
      note('a', { created_at: at(12, 0, 0) }),
      note('b', { created_at: at(11, 23), is_read: true }),
      note('c', { created_at: new Date(weekBack).toISOString(), is_read: true }),
      note('d', { created_at: new Date(weekBack - 1).toISOString() }),
      note('e', { created_at: null }),
    ];
    // Ten minutes later the week still counts back from when the screen opened.
    expect(inboxFigures(items, NOW + 600_000, openedAt)).toEqual({
      total: 5,
      unread: 3,
      today: 1,
      thisWeek: 3,
    });
  });
});

describe('emptyInboxState', () => {
  it.each<[string, number, number, InboxFilter, string, string | null]>([
    ['nothing loaded', 0, 0, 'all', '', 'none'],
    ['nothing loaded, even under a filter', 0, 0, 'unread', 'x', 'none'],
    ['everything read under Unread', 4, 0, 'unread', '', 'caught-up'],
    ['a search under Unread that finds nothing', 4, 0, 'unread', 'sugar', 'no-results'],
    ['another filter that keeps nothing', 4, 0, 'payments', '', 'no-results'],
    ['a search that finds nothing', 4, 0, 'all', 'sugar', 'no-results'],
    ['something shown', 4, 2, 'unread', '', null],
  ])('%s', (_case, loaded, shown, filter, query, expected) => {
    expect(emptyInboxState(loaded, shown, filter, query)).toBe(expected);
  });
});

describe('row marks', () => {
  it.each<[string, InboxNotification['whatsapp'], boolean, string | null]>([
    ['queued', { status: 'queued' }, true, 'WhatsApp delivery Queued'],
    ['read', { status: 'read' }, true, 'WhatsApp delivery Read ✓✓'],
    [
      'failed with a reason',
      { status: 'failed', failure_reason: 'Number not on WhatsApp' },
      true,
      'WhatsApp delivery Failed: Number not on WhatsApp',
    ],
    ['failed without a reason', { status: 'failed' }, true, 'WhatsApp delivery Failed'],
    ['sent but not flagged as WhatsApp', { status: 'sent' }, false, null],
    ['flagged without a delivery', undefined, true, null],
    ['an unknown status', { status: 'bounced' }, true, null],
  ])('WhatsApp %s', (_case, whatsapp, isWhatsapp, tooltip) => {
    const item = note('w', { is_whatsapp: isWhatsapp, ...(whatsapp ? { whatsapp } : {}) });
    expect(whatsappMark(item)?.tooltip ?? null).toBe(tooltip);
  });

  it.each([
    ['urgent', 'Urgent'],
    ['high', 'Priority'],
    ['normal', null],
    ['low', null],
  ])('priority %s gets %s', (priority, chip) => {
    expect(priorityChip(note('p', { priority }))).toBe(chip);
  });
});
