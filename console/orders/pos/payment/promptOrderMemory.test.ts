import { afterEach, describe, expect, it } from 'vitest';
import type { CartLine } from '../cart';
import type { PosSaleRequest } from './posSaleBody';
import { forgetPromptOrder, rememberedPromptOrder, rememberPromptOrder } from './promptOrderMemory';

const line: CartLine = {
  key: 'p1',
  product_id: 'p1',
  title: 'Hand sanitiser 250ml',
  variant_id: null,
  variant_name: '',
  image: null,
  price: 200,
  quantity: 1,
};

const lines: readonly CartLine[] = [line];
const request: PosSaleRequest = {
  lines,
  customer: null,
  discount: null,
  note: '',
  taxId: null,
  promoterCode: null,
  branch: null,
};
const order = { orderId: 'o1', orderNumber: '#1091', amount: 203 };

afterEach(() => {
  forgetPromptOrder();
});

describe('the order of the last prompt', () => {
  it('is found again for the same cart, however the request object was rebuilt', () => {
    rememberPromptOrder(request, order);
    expect(rememberedPromptOrder({ ...request })).toEqual(order);
  });

  it.each<[string, PosSaleRequest]>([
    // The next sale with the very same item is a new cart, not the old one.
    ['the same items in a new cart', { ...request, lines: [{ ...line }] }],
    ['a discount added', { ...request, discount: { mode: 'amount', value: 20 } }],
    ['a buyer PIN added', { ...request, taxId: 'P051234567X' }],
    ['a note changed', { ...request, note: 'Deliver at 5' }],
  ])('is not used for %s', (_name, changed) => {
    rememberPromptOrder(request, order);
    expect(rememberedPromptOrder(changed)).toBeNull();
  });

  it('is gone once the sale completed', () => {
    rememberPromptOrder(request, order);
    forgetPromptOrder();
    expect(rememberedPromptOrder(request)).toBeNull();
  });
});
