import { useSyncExternalStore } from 'react';

/** Windows at least this wide get the side rail and the side cart. */
export const WIDE_TILL_MIN_PX = 900;

const QUERY = `(min-width: ${WIDE_TILL_MIN_PX}px)`;

function subscribe(onChange: () => void): () => void {
  const media = window.matchMedia(QUERY);
  media.addEventListener('change', onChange);
  return () => {
    media.removeEventListener('change', onChange);
  };
}

export function useWideTill(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => window.matchMedia(QUERY).matches,
    () => true,
  );
}
