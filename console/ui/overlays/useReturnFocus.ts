import { useRef } from 'react';

/**
 * Gives focus back to whatever held it when an overlay opened. Radix returns focus only to
 * its own Trigger, so an overlay opened from a menu, a shortcut or a controlled `open`
 * would otherwise leave focus on the page body.
 */
export function useReturnFocus() {
  const opener = useRef<HTMLElement | null>(null);
  return {
    /** Call from onOpenAutoFocus, before focus moves into the overlay. */
    rememberOpener: () => {
      const active = document.activeElement;
      opener.current = active instanceof HTMLElement && active !== document.body ? active : null;
    },
    onCloseAutoFocus: (event: Event) => {
      const target = opener.current;
      opener.current = null;
      if (target?.isConnected) {
        event.preventDefault();
        target.focus();
      }
    },
  };
}
