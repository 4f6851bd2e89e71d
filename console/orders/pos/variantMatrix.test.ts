import { describe, expect, it } from 'vitest';
import type { ProductVariant } from '../../catalogue/productRecord';
import {
  chooseValue,
  chosenCell,
  noChoice,
  unavailableValues,
  variantMatrix,
  type VariantMatrix,
} from './variantMatrix';

function variant(id: string, name: string, options: Record<string, string> = {}, stock = 5) {
  return {
    id,
    name,
    options,
    price: 100,
    sku: '',
    barcode: '',
    stock,
    isActive: true,
    imageUrl: null,
  } satisfies ProductVariant;
}

const outWhenZero = (entry: ProductVariant) => entry.stock <= 0;

function grid(variants: ProductVariant[]): VariantMatrix {
  const matrix = variantMatrix(variants, outWhenZero);
  if (matrix === null) throw new Error('expected a grid');
  return matrix;
}

const shape = (matrix: VariantMatrix | null) =>
  matrix === null ? null : matrix.axes.map((axis) => [axis.name, axis.values]);

describe('variantMatrix', () => {
  it.each([
    [
      'options, ordered by the first name and values by first appearance',
      [
        variant('a', 'Red / L', { size: 'L', colour: 'Red' }),
        variant('b', 'Blue / M', { size: 'M', colour: 'Blue' }),
        variant('c', 'Red / M', { size: 'M', colour: 'Red' }),
      ],
      [
        ['Colour', ['Red', 'Blue']],
        ['Size', ['L', 'M']],
      ],
    ],
    [
      'options keep their own order when the name does not list their values',
      [
        variant('a', 'Big red one', { size: 'L', colour: 'Red' }),
        variant('b', 'Small blue one', { size: 'S', colour: 'Blue' }),
      ],
      [
        ['Size', ['L', 'S']],
        ['Colour', ['Red', 'Blue']],
      ],
    ],
    [
      'names split at "/" when the options differ between variants',
      [
        variant('a', '1 kg / Paper', { Size: '1 kg' }),
        variant('b', '2 kg / Sack', { Size: '2 kg', Bag: 'Sack' }),
      ],
      [
        ['Option 1', ['1 kg', '2 kg']],
        ['Option 2', ['Paper', 'Sack']],
      ],
    ],
    [
      'no grid from a single option name',
      [variant('a', '1 kg', { Size: '1 kg' }), variant('b', '2 kg', { Size: '2 kg' })],
      null,
    ],
    [
      'no grid when the names have different numbers of parts',
      [variant('a', 'Red / L'), variant('b', 'Blue')],
      null,
    ],
    ['no grid when a part is empty', [variant('a', 'Red / '), variant('b', 'Blue / M')], null],
    ['no grid from one variant', [variant('a', 'Red / L', { size: 'L', colour: 'Red' })], null],
  ])('%s', (_case, variants, expected) => {
    expect(shape(variantMatrix(variants, outWhenZero))).toEqual(expected);
  });
});

describe('choosing on the grid', () => {
  // Colour × Size; Red / M is sold out, Blue has only an S in stock.
  const matrix = grid([
    variant('red-s', 'Red / S', { Colour: 'Red', Size: 'S' }),
    variant('red-m', 'Red / M', { Colour: 'Red', Size: 'M' }, 0),
    variant('blue-s', 'Blue / S', { Colour: 'Blue', Size: 'S' }),
    variant('blue-m', 'Blue / M', { Colour: 'Blue', Size: 'M' }),
    variant('green-m', 'Green / M', { Colour: 'Green', Size: 'M' }, 0),
  ]);

  it.each([
    ['the first in-stock variant with the value from no choice', [null, null], 0, 'Red', 'red-s'],
    ['the variant agreeing with the other choice', [null, 'M'], 0, 'Blue', 'blue-m'],
    ['in stock beats agreeing with more choices', ['Blue', 'M'], 0, 'Red', 'red-s'],
    ['a change on the second axis keeps the first', ['Blue', 'S'], 1, 'M', 'blue-m'],
    ['a sold-out combination moves the other axis', ['Red', 'S'], 1, 'M', 'blue-m'],
  ])('%s', (_case, choice, axis, value, expected) => {
    const picked = chooseValue(matrix, choice, axis, value);
    expect(picked?.cell.variant.id).toBe(expected);
    expect(picked && chosenCell(matrix, picked.choice)?.variant.id).toBe(expected);
  });

  it('refuses a value whose every variant is out of stock, and marks it unavailable', () => {
    expect(chooseValue(matrix, noChoice(matrix), 0, 'Green')).toBeNull();
    expect([...unavailableValues(matrix, 0)]).toEqual(['Green']);
    expect([...unavailableValues(matrix, 1)]).toEqual([]);
  });

  it('names no variant until every axis is chosen', () => {
    expect(chosenCell(matrix, ['Red', null])).toBeNull();
    expect(chosenCell(matrix, ['Green', 'S'])).toBeNull();
  });
});
