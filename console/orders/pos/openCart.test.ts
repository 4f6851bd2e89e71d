import { describe, expect, it } from 'vitest';
import { cartLine } from './cartLineFixture';
import { isEmptyCart, parseOpenCart, type OpenCart } from './openCart';
import { NO_DISCOUNT } from './cartTotals';

const kept: OpenCart = {
  lines: [cartLine('flour', 210, 2)],
  customer: { _id: 'c1', name: 'Amina', phone: '0712345678' },
  discount: { mode: 'percent', value: 10 },
  note: 'Deliver later',
};
const stored = (fields: Record<string, unknown>) =>
  JSON.stringify({ seller_id: 'seller-1', ...kept, ...fields });

describe('the sale kept on the device', () => {
  it('comes back as it was kept', () => {
    expect(parseOpenCart(stored({}), 'seller-1')).toEqual(kept);
  });

  it.each([
    ['nothing stored', null],
    ['text that is not JSON', '{"lines": ['],
    ["another seller's cart", stored({ seller_id: 'seller-2' })],
    ['lines that are not a list', stored({ lines: 'flour' })],
    ['a line without a price', stored({ lines: [{ ...kept.lines[0], price: 'free' }] })],
    ['a line with a negative price', stored({ lines: [{ ...kept.lines[0], price: -5 }] })],
    ['a line without a key', stored({ lines: [{ ...kept.lines[0], key: '' }] })],
  ])('is not restored from %s', (_case, text) => {
    expect(parseOpenCart(text, 'seller-1')).toBeNull();
  });

  it('keeps its lines when the rest cannot be read, and brings quantities in range', () => {
    const restored = parseOpenCart(
      stored({
        lines: [{ ...kept.lines[0], quantity: 25_000 }],
        customer: { name: 7 },
        discount: { mode: 'percent', value: 'all' },
        note: null,
      }),
      'seller-1',
    );
    expect(restored).toEqual({
      lines: [{ ...kept.lines[0], quantity: 9_999 }],
      customer: null,
      discount: NO_DISCOUNT,
      note: '',
    });
  });

  it.each([
    ['a fresh cart', { lines: [], customer: null, discount: NO_DISCOUNT, note: '' }, true],
    ['a cart with only a customer', { ...kept, lines: [], discount: NO_DISCOUNT, note: '' }, false],
    ['a cart with lines', kept, false],
  ])('%s is empty: %s', (_case, cart, empty) => {
    expect(isEmptyCart(cart)).toBe(empty);
  });
});
