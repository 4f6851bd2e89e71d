import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * Keeps the screen mounted when the window crosses between the wide and the narrow frame.
 * The screen renders once, into a node of its own, at the same place in the tree; each
 * frame only gives that node a place in its layout. Without this the frames' different
 * trees would remount the screen and lose whatever the seller had typed into it.
 */
export function useScreenHost(screen: ReactNode): { portal: ReactNode; slot: ReactNode } {
  const [host] = useState(() => {
    const node = document.createElement('div');
    node.className = 'app-frame__screen';
    return node;
  });
  return { portal: createPortal(screen, host), slot: <ScreenSlot host={host} /> };
}

function ScreenSlot({ host }: { host: HTMLElement }) {
  const place = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    place.current?.append(host);
    return () => {
      host.remove();
    };
  }, [host]);
  return <div ref={place} className="app-frame__screen" />;
}
