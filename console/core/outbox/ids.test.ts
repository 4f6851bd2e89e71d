import { afterEach, describe, expect, it, vi } from 'vitest';
import { useFakeClock } from '../testing/fakeClock';
import { mintId, mintObjectIdHex } from './ids';

afterEach(() => {
  vi.useRealTimers();
});

const NOW = Date.parse('2025-03-04T09:00:00.123Z');

describe('mintId', () => {
  it.each([
    ['a typical fraction', 0.123456789],
    ['a fraction near 1', 0.999999999999],
    ['zero', 0],
  ])(
    'writes the time in base 36, a hyphen and the random fragments (random %s)',
    (_label, random) => {
      useFakeClock(NOW);
      vi.spyOn(Math, 'random').mockReturnValue(random);
      const id = mintId();
      expect(id).toMatch(/^[0-9a-z]{9}-[0-9a-z]{0,16}$/);
      expect(id.length).toBeLessThanOrEqual(26);
      expect(id.slice(0, 9)).toBe(NOW.toString(36).padStart(9, '0'));
      expect(id.slice(10)).toBe(random.toString(36).slice(2, 10).repeat(2));
    },
  );

  it('gives different ids within the same millisecond', () => {
    useFakeClock(NOW);
    expect(new Set(Array.from({ length: 50 }, mintId)).size).toBe(50);
  });
});

describe('mintObjectIdHex', () => {
  it('is 24 lower-case hex digits that start with the time in seconds', () => {
    useFakeClock(NOW);
    const id = mintObjectIdHex();
    expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(parseInt(id.slice(0, 8), 16)).toBe(Math.floor(NOW / 1000));
  });

  it('pads the seconds to 8 digits near the epoch', () => {
    useFakeClock(5_000);
    vi.spyOn(Math, 'random').mockReturnValue(0.999);
    expect(mintObjectIdHex()).toBe(`00000005${'f'.repeat(16)}`);
  });
});
