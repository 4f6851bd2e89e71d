import { describe, expect, it } from 'vitest';
import { parseProducts, type Product } from '../../catalogue/productRecord';
import { linesToAdd, variantAddLabel } from './productDialog';

function parsed(row: unknown): Product {
  const [product] = parseProducts([row]);
  if (product === undefined) throw new Error('fixture did not parse');
  return product;
}

describe('confirming a new add from the option grid', () => {
  const shirt = parsed({
    _id: 'p1',
    title: 'Shirt',
    price: 500,
    variants: [
      { _id: 'red-s', name: 'Red / S', options: { Colour: 'Red', Size: 'S' }, price: 450 },
      { _id: 'red-m', name: 'Red / M', options: { Colour: 'Red', Size: 'M' }, stock: 0 },
      { _id: 'blue-s', name: 'Blue / S', options: { Colour: 'Blue', Size: 'S' }, stock: 2 },
    ],
  });
  const variant = (id: string) => shirt.variants.find((entry) => entry.id === id) ?? null;

  it.each([
    ['one unit of the combination on the grid', [], 'red-s', [['p1::red-s', 1]], 'Add  ·  Ksh 450'],
    [
      'the chosen variants, not the combination on the grid',
      [['blue-s', 2]],
      'red-s',
      [['p1::blue-s', 2]],
      'Add 2  ·  Ksh 1,000',
    ],
    ['nothing for a sold-out combination', [], 'red-m', [], 'Select an option'],
    ['nothing without a complete combination', [], null, [], 'Select an option'],
  ] as const)('%s', (_case, chosen, onGrid, expected, label) => {
    const lines = linesToAdd(
      shirt,
      new Map(chosen.map(([id, quantity]) => [id, quantity])),
      onGrid === null ? null : variant(onGrid),
    );
    expect(lines.map((line) => [line.key, line.quantity])).toEqual(expected);
    expect(variantAddLabel(shirt, lines)).toBe(label);
  });

  it('says "Out of stock" when no variant can be sold', () => {
    const soldOut = parsed({
      _id: 'p2',
      title: 'Cap',
      variants: [
        { _id: 'a', name: 'Red / S', stock: 0 },
        { _id: 'b', name: 'Red / M', stock: -1 },
      ],
    });
    expect(variantAddLabel(soldOut, linesToAdd(soldOut, new Map(), null))).toBe('Out of stock');
  });
});
