import { describe, expect, it } from 'vitest';
import { isRepeatScan, REPEAT_GUARD_MS } from './cameraRepeat';

describe('isRepeatScan', () => {
  const last = { code: '5901234123457', at: 10_000 };
  it.each([
    ['the same code at once', last, '5901234123457', 10_400, true],
    [
      'the same code just inside the guard',
      last,
      '5901234123457',
      10_000 + REPEAT_GUARD_MS - 1,
      true,
    ],
    [
      'the same code once the guard has passed',
      last,
      '5901234123457',
      10_000 + REPEAT_GUARD_MS,
      false,
    ],
    ['another code at once', last, '4006381333931', 10_100, false],
    ['the first code of a session', null, '5901234123457', 10_100, false],
  ])('%s: %s', (_case, previous, code, at, repeat) => {
    expect(isRepeatScan(previous, code, at)).toBe(repeat);
  });
});
