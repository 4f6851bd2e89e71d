/** Assembling sheets into one printable HTML document. */
import { SYSTEM_FONT_FAMILIES } from './branding';
import { escapeHtml } from './html';
import { PRINT_STYLES } from './printStyles';

/** The web-font service's style sheet address; families are appended as `family=` parameters. */
export const WEB_FONT_CSS_URL = 'https://fonts.googleapis.com/css2';

const SYSTEM_FAMILIES = new Set(SYSTEM_FONT_FAMILIES.map((family) => family.toLowerCase()));

function decodeAttribute(value: string): string {
  return value
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&amp;/g, '&');
}

/**
 * The font families the sheets ask for in their `--font-family` variables that a
 * system does not have, each once, in the order met. Only style attributes are read:
 * printed text can never open one, since its quotes are escaped.
 */
export function customFontFamilies(sheets: readonly string[]): string[] {
  const families: string[] = [];
  for (const sheet of sheets) {
    for (const style of sheet.matchAll(/\sstyle="([^"]*)"/g)) {
      const stack = /--font-family:\s*([^;]*)/.exec(decodeAttribute(style[1] ?? ''))?.[1];
      if (stack === undefined) continue;
      for (const entry of stack.split(',')) {
        const family = entry
          .trim()
          .replace(/^["']|["']$/g, '')
          .trim();
        if (family === '' || SYSTEM_FAMILIES.has(family.toLowerCase())) continue;
        if (!families.includes(family)) families.push(family);
      }
    }
  }
  return families;
}

/** The service's style sheet for the families in weights 400, 600 and 700. */
export function webFontUrl(families: readonly string[]): string {
  const query = families
    .map((family) => `family=${encodeURIComponent(family).replace(/%20/g, '+')}:wght@400;600;700`)
    .join('&');
  return `${WEB_FONT_CSS_URL}?${query}&display=swap`;
}

/**
 * Loads the families without holding up the document: a preloaded style sheet does not
 * delay the load event that printing waits for, and turns into a real style sheet when
 * it arrives. Without a network the sheet never comes and the system stack prints.
 */
function fontLinks(sheets: readonly string[]): string {
  const families = customFontFamilies(sheets);
  if (families.length === 0) return '';
  const url = escapeHtml(webFontUrl(families));
  return `<link rel="preload" as="style" href="${url}" onload="this.onload=null;this.rel='stylesheet'">`;
}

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
    fontLinks(sheets),
    `<style>${PRINT_STYLES}</style>`,
    '</head><body>',
    sheets.join(''),
    fitToFrame ? `<script>${FIT_TO_FRAME_SCRIPT}</script>` : '',
    '</body></html>',
  ].join('');
}
