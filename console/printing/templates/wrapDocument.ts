/**
 * Assembling sheets into one printable HTML document. It loads nothing from outside the
 * program: a till prints the same with or without a network, and no outside service
 * learns when or what it prints. A sheet's own font family prints where the system has it,
 * the system stack after it where it does not.
 */
import { escapeHtml } from './html';
import { PRINT_STYLES } from './printStyles';

/**
 * Keeps the first sheet and a 24 px margin inside the frame (never above 100 %), again
 * whenever the frame, images or fonts change it, and prints at full size.
 */
const FIT_TO_FRAME_SCRIPT = `(function () {
  var root = document.documentElement;
  function fit() {
    var sheet = document.querySelector('.sheet');
    if (!sheet) return;
    root.style.zoom = '1';
    var scale = Math.min(1, window.innerWidth / (sheet.offsetWidth + 24), window.innerHeight / (sheet.offsetHeight + 24));
    root.style.zoom = String(scale > 0 ? scale : 1);
  }
  window.addEventListener('resize', fit);
  window.addEventListener('load', fit);
  window.addEventListener('afterprint', fit);
  window.addEventListener('beforeprint', function () { root.style.zoom = '1'; });
  if (document.fonts) {
    document.fonts.ready.then(fit);
    document.fonts.addEventListener('loadingdone', fit);
  }
  fit();
})();`;

/** A complete HTML document of the sheets, one after another, each from a new page. */
export function wrapDocument(sheets: readonly string[], title: string, fitToFrame = false): string {
  return [
    '<!DOCTYPE html>',
    '<html><head><meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeHtml(title)}</title>`,
    `<style>${PRINT_STYLES}</style>`,
    '</head><body>',
    sheets.join(''),
    fitToFrame ? `<script>${FIT_TO_FRAME_SCRIPT}</script>` : '',
    '</body></html>',
  ].join('');
}
