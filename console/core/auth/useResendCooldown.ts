import { useCallback, useEffect, useState } from 'react';
import { cancelInterval, now, startInterval } from '../platform/clock';
import { RESEND_COOLDOWN_MS, secondsUntil } from './resendCooldown';

interface Cooldown {
  endsAt: number;
  /** The clock when the screen last looked, so rendering stays free of clock reads. */
  seenAt: number;
}

/** A 60-second wait before another code may be sent, ticking once a second. */
export function useResendCooldown(): { secondsLeft: number; start: () => void } {
  const [cooldown, setCooldown] = useState<Cooldown | null>(null);
  const endsAt = cooldown?.endsAt ?? null;

  useEffect(() => {
    if (endsAt === null) return undefined;
    const ticker = startInterval(1000, () => {
      const seenAt = now();
      setCooldown({ endsAt, seenAt });
      if (seenAt >= endsAt) cancelInterval(ticker);
    });
    return () => {
      cancelInterval(ticker);
    };
  }, [endsAt]);

  const start = useCallback(() => {
    const seenAt = now();
    setCooldown({ endsAt: seenAt + RESEND_COOLDOWN_MS, seenAt });
  }, []);

  return {
    secondsLeft: cooldown === null ? 0 : secondsUntil(cooldown.endsAt, cooldown.seenAt),
    start,
  };
}
