/**
 * Printing a complete HTML document through the system print dialog, from an invisible
 * frame so that only the document, not the console around it, is printed.
 */
import { cancelTimer, startTimer, type TimerId } from '../../core/platform/clock';

/** The desktop shell looks for this mark to print the frame's document instead of the console. */
export const PRINT_FRAME_ATTRIBUTE = 'data-kovrin-print-frame';

/** How long the frame stays after the dialog closes: some engines still read it then. */
export const FRAME_REMOVE_AFTER_PRINT_MS = 500;
/** A dialog that never reports its end still loses its frame after this long. */
export const FRAME_REMOVE_LATEST_MS = 60_000;

const FRAME_STYLE =
  'position: fixed; right: 0; bottom: 0; width: 0; height: 0; border: 0; visibility: hidden;';

/**
 * Writes the document into a zero-size frame fixed at the bottom right of the page and,
 * once it has loaded, focuses it and opens the print dialog. Resolves when the dialog
 * was opened; rejects (after logging "Print failed") when the frame has no document or
 * printing throws. The frame goes 500 ms after printing ends, or 60 s after the dialog
 * opened at the latest.
 */
export function printHTML(html: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const frame = document.createElement('iframe');
    frame.setAttribute(PRINT_FRAME_ATTRIBUTE, '');
    frame.setAttribute('aria-hidden', 'true');
    frame.setAttribute('tabindex', '-1');
    frame.setAttribute('style', FRAME_STYLE);
    let removal: TimerId | null = null;
    const remove = () => {
      cancelTimer(removal);
      removal = null;
      frame.remove();
    };
    const fail = (error: unknown) => {
      console.warn('[printing] Print failed', error);
      remove();
      // An error thrown inside the frame belongs to the frame's realm, not this page's.
      reject(error instanceof Error ? error : new Error(`Print failed: ${String(error)}`));
    };
    frame.addEventListener(
      'load',
      () => {
        const view = frame.contentWindow;
        if (view === null || frame.contentDocument === null) {
          fail(new Error('Print failed: the print frame has no document'));
          return;
        }
        try {
          view.addEventListener('afterprint', () => {
            cancelTimer(removal);
            removal = startTimer(FRAME_REMOVE_AFTER_PRINT_MS, remove);
          });
          removal = startTimer(FRAME_REMOVE_LATEST_MS, remove);
          view.focus();
          view.print();
          resolve();
        } catch (error) {
          fail(error);
        }
      },
      { once: true },
    );
    frame.srcdoc = html;
    document.body.appendChild(frame);
  });
}
