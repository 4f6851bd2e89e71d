/** The wait before another code may be requested, and how the resend button reads. */

export const RESEND_COOLDOWN_MS = 60_000;

/** Whole seconds left until `endsAt`, rounded up so the button never reads 0s. */
export function secondsUntil(endsAt: number, nowMs: number): number {
  return Math.max(0, Math.ceil((endsAt - nowMs) / 1000));
}

export function resendLabel(secondsLeft: number): string {
  return secondsLeft > 0 ? `Resend code in ${secondsLeft}s` : 'Resend code';
}
