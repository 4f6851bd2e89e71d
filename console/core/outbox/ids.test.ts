import { afterEach, describe, expect, it, vi } from 'vitest';
import { useFakeClock } from '../testing/fakeClock';
import { mintId, mintObjectIdHex } from './ids';

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const NOW = Date.parse('2025-03-04T09:00:00.123Z');

describe('mintId', () => {
  /** Makes the secure generator hand out these 32-bit words, in order. */
  const secureWords = (words: readonly number[]) => {
    let next = 0;
    vi.spyOn(crypto, 'getRandomValues').mockImplementation((array) => {
      const target = array as Uint32Array;
      for (let i = 0; i < target.length; i += 1) target[i] = words[next++ % words.length] ?? 0;
      return array;
    });
  };

  it.each([
    ['a typical fraction', [0x1f9add37, 0x80000000], 0x1f9add37 / 2 ** 32 + 2 ** 20 / 2 ** 53],
    ['a fraction near 1', [0xffffffff, 0xffffffff], (2 ** 53 - 1) / 2 ** 53],
    ['zero', [0, 0], 0],
  ])(
    'writes the time in base 36, a hyphen and the random fragments (random %s)',
    (_label, words, fraction) => {
      useFakeClock(NOW);
      secureWords(words);
      const id = mintId();
      expect(id).toMatch(/^[0-9a-z]{9}-[0-9a-z]{0,16}$/);
      expect(id.length).toBeLessThanOrEqual(26);
      expect(id.slice(0, 9)).toBe(NOW.toString(36).padStart(9, '0'));
      expect(id.slice(10)).toBe(fraction.toString(36).slice(2, 10).repeat(2));
    },
  );

  it("takes its randomness from the secure generator, not Math.random's predictable one", () => {
    useFakeClock(NOW);
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    expect(new Set(Array.from({ length: 50 }, mintId)).size).toBe(50);
  });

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
