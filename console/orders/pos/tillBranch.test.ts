import { describe, expect, it } from 'vitest';
import { parseSavedBranch, parseTillBranches, reconcileTillBranch } from './tillBranch';

const shop = { id: 'loc-shop', name: 'Main shop - Kawangware' };
const room = { id: 'loc-room', name: 'Store room' };

describe('reconcileTillBranch', () => {
  it.each([
    ['no locations clears the choice', shop, [], null],
    ['no locations and no choice', null, [], null],
    ['a vanished choice gives way to the only branch', { id: 'gone', name: 'Old' }, [room], room],
    ['a vanished choice among several is cleared', { id: 'gone', name: 'Old' }, [shop, room], null],
    ['no choice and one branch picks it', null, [shop], shop],
    ['no choice and two branches picks none', null, [shop, room], null],
    ['a listed choice stays', room, [shop, room], room],
    [
      'a renamed branch takes its new name',
      { id: 'loc-shop', name: 'Main shop' },
      [shop, room],
      shop,
    ],
  ])('%s', (_case, chosen, branches, expected) => {
    expect(reconcileTillBranch(chosen, branches)).toEqual(expected);
  });
});

describe('parseTillBranches', () => {
  it.each([
    [
      'drops inactive, nameless and id-less locations',
      {
        locations: [
          { _id: 'loc-shop', name: 'Main shop - Kawangware', active: true },
          { _id: 'loc-old', name: 'Closed kiosk', active: false },
          { _id: 'loc-blank', name: '' },
          { name: 'No id' },
          'not a location',
          { _id: 'loc-room', name: 'Store room' },
        ],
      },
      [shop, room],
    ],
    ['a bare array', [{ _id: 'loc-room', name: 'Store room' }], [room]],
    ['a list under data', { data: [{ _id: 'loc-room', name: 'Store room' }] }, [room]],
    ['no list at all', { error: 'nope' }, null],
  ])('%s', (_case, body, expected) => {
    expect(parseTillBranches(body)).toEqual(expected);
  });
});

describe('parseSavedBranch', () => {
  it.each([
    ['a saved branch', JSON.stringify(shop), shop],
    ['nothing saved', null, null],
    ['broken text', '{"id":', null],
    ['a branch without a name', JSON.stringify({ id: 'loc-shop' }), null],
  ])('%s', (_case, text, expected) => {
    expect(parseSavedBranch(text)).toEqual(expected);
  });
});
