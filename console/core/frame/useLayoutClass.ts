import { useSyncExternalStore } from 'react';
import { layoutClass, type LayoutClass } from './layoutClass';

function subscribe(onChange: () => void): () => void {
  window.addEventListener('resize', onChange);
  return () => {
    window.removeEventListener('resize', onChange);
  };
}

function snapshot(): LayoutClass {
  return layoutClass(window.innerWidth);
}

/** The size class of the window, recomputed as it is resized. */
export function useLayoutClass(): LayoutClass {
  return useSyncExternalStore(subscribe, snapshot, () => 'desktop');
}
