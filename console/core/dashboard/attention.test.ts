import { describe, expect, it } from 'vitest';
import { attentionItems, type AttentionInput } from './attention';

const settled: AttentionInput = {
  tenantType: 'sandbox',
  splitPayments: false,
  pendingOrders: 0,
  lowStock: 0,
  payoutConfigured: true,
};

const titles = (input: Partial<AttentionInput>) =>
  attentionItems({ ...settled, ...input }).map((item) => item.title);

describe('needs attention', () => {
  it.each<[string, Partial<AttentionInput>, string[]]>([
    ['nothing to do', {}, []],
    ['a live store without split payments', { tenantType: 'live' }, ['Finish payment setup']],
    ['split payments on', { tenantType: 'live', splitPayments: true }, []],
    ['one pending order', { pendingOrders: 1 }, ['1 pending order']],
    ['two pending orders', { pendingOrders: 2 }, ['2 pending orders']],
    ['one product low', { lowStock: 1 }, ['1 product low on stock']],
    ['twelve products low', { lowStock: 12 }, ['12 products low on stock']],
    ['no payout method', { payoutConfigured: false }, ['Set up payouts']],
    [
      'payment setup hides the payout entry, and the order holds',
      { tenantType: undefined, payoutConfigured: false, pendingOrders: 3, lowStock: 2 },
      ['Finish payment setup', '3 pending orders', '2 products low on stock'],
    ],
    [
      'everything else, in order',
      { pendingOrders: 3, lowStock: 2, payoutConfigured: false },
      ['3 pending orders', '2 products low on stock', 'Set up payouts'],
    ],
  ])('%s', (_case, input, expected) => {
    expect(titles(input)).toEqual(expected);
  });
});
