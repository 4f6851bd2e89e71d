import { describe, expect, it } from 'vitest';
import { RESEND_COOLDOWN_MS, resendLabel, secondsUntil } from './resendCooldown';

describe('the resend countdown', () => {
  it.each([
    [0, 60, 'Resend code in 60s'],
    [1, 60, 'Resend code in 60s'],
    [1000, 59, 'Resend code in 59s'],
    [59_000, 1, 'Resend code in 1s'],
    [59_999, 1, 'Resend code in 1s'],
    [60_000, 0, 'Resend code'],
    [75_000, 0, 'Resend code'],
  ])('%i ms after sending: %i s left, reads %j', (elapsed, seconds, label) => {
    const left = secondsUntil(RESEND_COOLDOWN_MS, elapsed);
    expect(left).toBe(seconds);
    expect(resendLabel(left)).toBe(label);
  });
});
