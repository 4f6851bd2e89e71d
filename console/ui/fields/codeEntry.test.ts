import { describe, expect, it } from 'vitest';
import { emptyCode, enterCode, eraseCode, isCodeComplete } from './codeEntry';

const code = (text: string) => text.split('').map((c) => (c === '_' ? '' : c));
const show = (digits: readonly string[]) => digits.map((d) => d || '_').join('');

describe('enterCode', () => {
  it.each([
    // [boxes before, box typed in, text, boxes after, focus after]
    ['______', 0, '4', '4_____', 1],
    ['4_____', 1, '2', '42____', 2],
    ['42____', 5, '9', '42___9', 5], // the last box keeps focus
    ['123456', 2, '0', '120456', 3], // overwrites a filled box
    ['______', 0, '123456', '123456', 5],
    ['______', 0, '12', '12____', 2],
    ['______', 2, '123456', '__1234', 5], // fills from the current box, drops the rest
    ['9_____', 1, '12 34-5', '912345', 5], // separators in a pasted code are ignored
    ['______', 3, 'Your code: 55', '___55_', 5],
    ['12____', 2, 'abc', '12____', 2], // no digits: nothing changes
    ['12____', 2, '', '12____', 2],
  ])('%s, box %i, %j gives %s with focus on %i', (before, index, text, after, focus) => {
    const result = enterCode(code(before), index, text);
    expect(show(result.digits)).toBe(after);
    expect(result.focus).toBe(focus);
  });
});

describe('eraseCode', () => {
  it.each([
    ['123___', 2, '12____', 2], // a filled box is cleared and keeps focus
    ['12____', 2, '12____', 1], // an empty box moves to the previous one
    ['______', 0, '______', 0], // the first box stays
    ['123456', 5, '12345_', 5],
  ])('%s, Backspace in box %i gives %s with focus on %i', (before, index, after, focus) => {
    const result = eraseCode(code(before), index);
    expect(show(result.digits)).toBe(after);
    expect(result.focus).toBe(focus);
  });
});

describe('isCodeComplete', () => {
  it.each([
    ['123456', true],
    ['12345_', false],
    ['_23456', false],
  ])('%s is complete: %s', (text, complete) => {
    expect(isCodeComplete(code(text))).toBe(complete);
  });

  it('starts empty and incomplete', () => {
    expect(emptyCode()).toEqual(['', '', '', '', '', '']);
    expect(isCodeComplete(emptyCode())).toBe(false);
  });
});
