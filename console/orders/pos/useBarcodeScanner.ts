import { useEffect, useRef } from 'react';
import { createWedgeScanner } from './wedgeScanner';

function isTextField(element: Element | null): element is HTMLElement {
  return (
    element instanceof HTMLTextAreaElement ||
    (element instanceof HTMLInputElement && element.type !== 'checkbox' && element.type !== 'radio')
  );
}

/**
 * Listens for a keyboard-wedge scanner on the whole window while `enabled`: key presses
 * are read before any field sees them (capture phase), and the Enter or Tab that ends a
 * scan is swallowed so it neither submits nor moves focus.
 */
export function useBarcodeScanner(enabled: boolean, onScan: (code: string) => void): void {
  const handler = useRef(onScan);
  useEffect(() => {
    handler.current = onScan;
  }, [onScan]);

  useEffect(() => {
    if (!enabled) return;
    const scanner = createWedgeScanner(() => performance.now());
    const onKeyDown = (event: KeyboardEvent) => {
      if (!document.hasFocus()) return;
      const outcome = scanner.handleKey(event);
      if (outcome.kind !== 'scan') return;
      event.preventDefault();
      event.stopPropagation();
      // The code's characters reached a focused field; leave it so the till takes the scan.
      if (isTextField(document.activeElement)) document.activeElement.blur();
      handler.current(outcome.code);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('keydown', onKeyDown, true);
      scanner.reset();
    };
  }, [enabled]);
}
