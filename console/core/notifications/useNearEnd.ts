import { useEffect, useRef, type RefObject } from 'react';

/** The closest ancestor that scrolls vertically, or null when the page itself scrolls. */
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return null;
}

/**
 * Calls `onNear` whenever the marker element comes within `marginPx` of the end of
 * whatever scrolls it (the frame's content area, or the page). A change of `contentKey`
 * (the number of rows) looks again, so a page too short to scroll still loads on.
 */
export function useNearEnd(
  marker: RefObject<HTMLElement | null>,
  onNear: () => void,
  marginPx: number,
  enabled: boolean,
  contentKey: number,
): void {
  const latest = useRef(onNear);
  useEffect(() => {
    latest.current = onNear;
  });

  useEffect(() => {
    const element = marker.current;
    if (!enabled || element === null || typeof IntersectionObserver === 'undefined') {
      return undefined;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) latest.current();
      },
      { root: scrollParent(element), rootMargin: `0px 0px ${marginPx}px 0px` },
    );
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [marker, marginPx, enabled, contentKey]);
}
