import { describe, expect, it } from 'vitest';
import { centredLine, money, pair, wrap } from './receiptText';

const word = (length: number, letter = 'w') => letter.repeat(length);

describe('wrap', () => {
  it.each([
    // A line may be filled exactly; one more character moves the word down.
    [32, `${word(15)} ${word(16, 'x')}`, [`${word(15)} ${word(16, 'x')}`]],
    [32, `${word(15)} ${word(17, 'x')}`, [word(15), word(17, 'x')]],
    [48, `${word(23)} ${word(24, 'x')}`, [`${word(23)} ${word(24, 'x')}`]],
    [48, `${word(23)} ${word(25, 'x')}`, [word(23), word(25, 'x')]],
    // A word longer than the line is cut and the next word starts a new line.
    [32, `${word(33)} tail`, [word(32), 'tail']],
    [48, word(60), [word(48)]],
    // Runs of white space of any kind count as one break; blank text gives no lines.
    [32, '  two\t\twords \n', ['two words']],
    [32, ' \t\n ', []],
  ])('at %i columns wraps %j', (width, text, lines) => {
    expect(wrap(text, width)).toEqual(lines);
  });
});

describe('pair and centredLine', () => {
  it.each([
    ['Order', '1042', 32, `Order${' '.repeat(23)}1042`],
    ['Order', '1042', 48, `Order${' '.repeat(39)}1042`],
    // The label is cut to the room left beside the value (one space kept).
    ['Customer', word(26), 32, `Custo ${word(26)}`],
    ['Customer', word(31), 32, ` ${word(31)}`],
  ])('pair(%j, %j, %i)', (left, right, width, expected) => {
    const line = pair(left, right, width);
    expect(line).toBe(expected);
    expect(line).toHaveLength(width);
  });

  // No padding: the printer's centre alignment centres the line, and only once.
  it.each([
    ['Thank you!', 32, 'Thank you!'],
    ['odd', 48, 'odd'],
    [word(32), 32, word(32)],
    [word(33), 32, word(32)],
    [word(50), 48, word(48)],
  ])('centredLine(%j, %i)', (text, width, expected) => {
    expect(centredLine(text, width)).toBe(expected);
  });
});

describe('money', () => {
  it.each([
    [1234.5, 'KES 1,234.50'],
    [1234567.891, 'KES 1,234,567.89'],
    [0, 'KES 0.00'],
    [-0, 'KES 0.00'],
    [null, 'KES 0.00'],
    [Number.NaN, 'KES 0.00'],
    [0.1 * 3, 'KES 0.30'],
  ])('formats %s', (amount, expected) => {
    expect(money(amount, 'KES')).toBe(expected);
  });
});
