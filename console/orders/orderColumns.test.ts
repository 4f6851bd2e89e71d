import { describe, expect, it } from 'vitest';
import { defaultColumnChoices, moveColumn, toggleColumn } from './orderColumns';

const shownKeys = (choices: ReturnType<typeof defaultColumnChoices>) =>
  choices.filter((choice) => choice.shown).map((choice) => choice.key);

describe('order columns', () => {
  it('shows every column but destination, return, PO number and label status by default', () => {
    expect(shownKeys(defaultColumnChoices())).toEqual([
      'order',
      'date',
      'customer',
      'channel',
      'total',
      'payment_status',
      'fulfillment_status',
      'items',
      'delivery_status',
      'delivery_method',
      'tags',
      'etims_status',
    ]);
  });

  it('toggles one column and moves a column to a new place', () => {
    const hidden = toggleColumn(defaultColumnChoices(), 'tags');
    expect(shownKeys(hidden)).not.toContain('tags');
    const moved = moveColumn(defaultColumnChoices(), 15, 0);
    expect(moved[0]?.key).toBe('etims_status');
    expect(moved[1]?.key).toBe('order');
    expect(moved).toHaveLength(16);
  });

  it.each([
    [-1, 2],
    [2, 16],
    [3, 3],
  ])('leaves the order alone for a move from %i to %i', (from, to) => {
    expect(moveColumn(defaultColumnChoices(), from, to)).toEqual(defaultColumnChoices());
  });
});
