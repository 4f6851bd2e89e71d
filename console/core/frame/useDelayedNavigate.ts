import { useCallback, useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { cancelTimer, startTimer, type TimerId } from '../platform/clock';

/**
 * Navigates a moment after an overlay closes, so the overlay's exit is not cut short by
 * the next screen. A newer request replaces a waiting one; leaving the frame drops it.
 */
export function useDelayedNavigate(): (to: string, delayMs: number) => void {
  const navigate = useNavigate();
  const timer = useRef<TimerId | null>(null);

  useEffect(
    () => () => {
      cancelTimer(timer.current);
    },
    [],
  );

  return useCallback(
    (to: string, delayMs: number) => {
      cancelTimer(timer.current);
      timer.current = startTimer(delayMs, () => {
        timer.current = null;
        void navigate(to);
      });
    },
    [navigate],
  );
}
