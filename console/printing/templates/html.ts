/**
 * Making data safe to put into printed HTML. Every text that comes from an order, the
 * seller record or a template goes through `escapeHtml`; every address that ends up in
 * an `src` or `href` goes through `safeUrl` first.
 */

const ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** The text with & < > " and ' replaced by entities; fit for element text and quoted attributes. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => ESCAPES[character] ?? character);
}

const ALLOWED_SCHEMES = new Set(['http', 'https', 'blob']);
// Pictures only: an SVG or HTML data address could carry script.
const DATA_IMAGE = /^data:image\/(?:png|jpe?g|gif|webp|bmp);/i;

/**
 * The address when it is safe in an `src` or `href`: http(s), blob, a raster data image or
 * a relative path; null for anything else (javascript:, vbscript:, other data: ...).
 * Browsers drop tabs, line breaks and leading control characters from an address before
 * reading its scheme, so the check does the same.
 */
export function safeUrl(url: string): string | null {
  // eslint-disable-next-line no-control-regex -- control characters are what is being removed
  const cleaned = url.replace(/[\u0000-\u0020\u007f]/g, '');
  if (cleaned === '') return null;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(cleaned)?.[1]?.toLowerCase();
  if (scheme === undefined) return url.trim();
  if (ALLOWED_SCHEMES.has(scheme)) return url.trim();
  if (scheme === 'data' && DATA_IMAGE.test(cleaned)) return url.trim();
  return null;
}
