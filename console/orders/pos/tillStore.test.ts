import { describe, expect, it } from 'vitest';
import { dropScannedText, setTillSearch, useTillStore } from './tillStore';

describe('a scan typed into the search field', () => {
  it.each([
    ['the code alone', '6161007700011', '6161007700011', ''],
    ['the code after words typed before', 'maize 6161007700011', '6161007700011', 'maize'],
    ['a search that does not hold it', 'maize', '6161007700011', 'maize'],
  ])('leaves %s', (_case, typed, code, left) => {
    setTillSearch(typed);
    dropScannedText(code);
    expect(useTillStore.getState().search).toBe(left);
  });
});
