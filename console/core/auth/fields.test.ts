import { describe, expect, it } from 'vitest';
import { brokenPasswordRule, emailError, isSafaricomNumber } from './fields';

describe('emailError', () => {
  it.each([
    ['amina@duka.co.ke', null],
    ['  amina@duka.co.ke  ', null],
    ['AMINA+till@example.com', null],
    ['', 'Enter a valid email address'],
    ['amina', 'Enter a valid email address'],
    ['amina@duka', 'Enter a valid email address'],
    ['amina@@duka.ke', 'Enter a valid email address'],
    ['amina wanjiru@duka.ke', 'Enter a valid email address'],
    ['amina@duka..ke', 'Enter a valid email address'],
    ['@duka.ke', 'Enter a valid email address'],
  ])('%j → %j', (email, expected) => {
    expect(emailError(email)).toBe(expected);
  });
});

describe('brokenPasswordRule', () => {
  it.each([
    ['Duka#12', 'length'],
    ['Duka#123', null],
    ['duka#123', 'uppercase'],
    ['DUKA#123', 'lowercase'],
    ['Duka#abc', 'digit'],
    ['Duka1234', 'special'],
    // A blank and a letter outside A-Z both count as special characters.
    ['Duka 123', null],
    ['Dukaé123', null],
    // Only the first broken rule is reported.
    ['abc', 'length'],
  ])('%j → %j', (password, expected) => {
    expect(brokenPasswordRule(password)).toBe(expected);
  });
});

describe('isSafaricomNumber', () => {
  it.each([
    ['0712345678', true],
    ['0712 345 678', true],
    [' 07 12 34 56 78 ', true],
    ['+254712345678', true],
    ['+254 712 345 678', true],
    ['254712345678', true],
    ['712345678', true],
    ['0812345678', false],
    ['0112345678', false],
    ['071234567', false],
    ['07123456789', false],
    ['+2540712345678', false],
    ['07l2345678', false],
  ])('%j → %s', (phone, expected) => {
    expect(isSafaricomNumber(phone)).toBe(expected);
  });
});
