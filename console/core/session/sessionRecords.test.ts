import { describe, expect, it } from 'vitest';
import { parseSignInResult } from './sessionRecords';

const seller = { _id: 'seller-1' };

describe('parseSignInResult', () => {
  it.each<[string, unknown, unknown]>([
    ['an owner', { token: 't', seller }, { token: 't', seller, staff: null }],
    [
      'an owner with staff null',
      { token: 't', seller, staff: null },
      { token: 't', seller, staff: null },
    ],
    [
      'a staff member',
      { token: 't', seller, staff: { first_name: 'Baraka', permissions: ['manage_orders', 7] } },
      { token: 't', seller, staff: { first_name: 'Baraka', permissions: ['manage_orders'] } },
    ],
    // Present but unreadable: still a staff session, with nothing permitted.
    [
      'a staff member that is not a record',
      { token: 't', seller, staff: 'baraka' },
      { token: 't', seller, staff: { permissions: [] } },
    ],
    ['no token', { seller }, null],
    ['an empty token', { token: '', seller }, null],
    ['a seller that is not a record', { token: 't', seller: ['seller-1'] }, null],
    ['no object at all', 'ok', null],
  ])('%s', (_label, answer, expected) => {
    expect(parseSignInResult(answer)).toEqual(expected);
  });
});
