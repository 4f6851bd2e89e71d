import { useEffect, useState } from 'react';
import { cancelInterval, now, startInterval } from '../platform/clock';

/** The current time, moved on every `periodMs` so relative times do not go stale. */
export function useNow(periodMs: number): number {
  const [current, setCurrent] = useState(now);
  useEffect(() => {
    const interval = startInterval(periodMs, () => {
      setCurrent(now());
    });
    return () => {
      cancelInterval(interval);
    };
  }, [periodMs]);
  return current;
}
