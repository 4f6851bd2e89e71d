import { describe, expect, it } from 'vitest';
import { base64Url, jwt, tokenExpiringIn } from '../testing/tokens';
import { isTokenExpired, tokenFromAuthorizationHeader } from './token';

const NOW = Date.parse('2025-03-04T09:00:00.000Z');

const expAt = (offsetMs: number) => tokenExpiringIn(offsetMs, NOW);

describe('isTokenExpired', () => {
  it.each([
    ['exp an hour ahead', false, expAt(3_600_000)],
    ['exp 3 s past', false, expAt(-3_000)],
    ['exp exactly 5 s past', false, expAt(-5_000)],
    ['exp 6 s past', true, expAt(-6_000)],
    ['exp an hour past', true, expAt(-3_600_000)],
    [
      'a payload with - and _ and no padding',
      false,
      jwt({ exp: NOW / 1000 + 60, name: 'Ãmìña ~~~>>>???' }),
    ],
    ['no exp', true, jwt({ sub: 'seller-1' })],
    ['a text exp', true, jwt({ exp: String(NOW / 1000 + 60) })],
    ['a payload that is a list', true, jwt([NOW / 1000 + 60])],
    ['a payload that is not base64', true, 'aaa.!!!.bbb'],
    ['a payload that is not JSON', true, `aaa.${base64Url('not json')}.bbb`],
    ['no second segment', true, 'opaque-token'],
    ['an empty token', true, ''],
  ])('%s counts as expired: %s', (_label, expired, token) => {
    expect(isTokenExpired(token, NOW)).toBe(expired);
  });
});

describe('tokenFromAuthorizationHeader', () => {
  it.each([
    ['Bearer abc.def', 'abc.def'],
    ['bearer   abc.def', 'abc.def'],
    ['BEARER abc', 'abc'],
    ['abc', 'abc'],
  ])('takes %j as %j', (header, token) => {
    expect(tokenFromAuthorizationHeader(header)).toBe(token);
  });
});
