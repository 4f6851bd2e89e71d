/**
 * Run-time settings of the console.
 *
 * A build carries a default API address; the desktop shell may point a till at another
 * back office by injecting `window.kovrinConfig` before the page loads, and the local
 * backend that serves the console to a browser sets it in /kovrin-config.js, which
 * index.html loads first. Settings are read through functions rather than module
 * constants so that the injected values are seen whenever they are asked for.
 */

export const DEFAULT_API_BASE_URL = 'http://127.0.0.1:8787/api/v1';

function nonEmptyString(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

/** The address a build was made with: VITE_API_BASE_URL when set, else the local server. */
export function buildTimeApiBaseUrl(): string {
  return nonEmptyString(import.meta.env.VITE_API_BASE_URL) ?? DEFAULT_API_BASE_URL;
}

function runtimeSetting(name: string): string | null {
  if (typeof window === 'undefined') return null;
  const config = window.kovrinConfig;
  if (typeof config !== 'object' || config === null) return null;
  return nonEmptyString((config as Record<string, unknown>)[name]);
}

/** The back office API address: the shell's setting when it gave one, else the build's. */
export function getApiBaseUrl(): string {
  return runtimeSetting('apiBaseUrl') ?? buildTimeApiBaseUrl();
}

/** Where receipt links point when no address can be told from the settings. */
export const DEFAULT_RECEIPT_LINK_BASE = 'http://127.0.0.1:8787/r/';

/** Receipt pages live on the back office that records the sale: its origin + '/r/'. */
function receiptLinksOf(apiBaseUrl: string | null): string | null {
  if (apiBaseUrl === null) return null;
  try {
    const { origin } = new URL(apiBaseUrl);
    return origin === 'null' ? null : `${origin}/r/`;
  } catch {
    return null;
  }
}

/**
 * The base of a sale's receipt link (the sale's client id is appended): the shell's
 * `receiptLinkBase`, else the back office the shell or the serving backend named, else
 * VITE_RECEIPT_LINK_BASE, else the back office the build names. A till pointed at another
 * back office thus prints links that back office can answer.
 */
export function getReceiptLinkBase(): string {
  const base =
    runtimeSetting('receiptLinkBase') ??
    receiptLinksOf(runtimeSetting('apiBaseUrl')) ??
    nonEmptyString(import.meta.env.VITE_RECEIPT_LINK_BASE) ??
    receiptLinksOf(buildTimeApiBaseUrl()) ??
    DEFAULT_RECEIPT_LINK_BASE;
  return base.endsWith('/') ? base : `${base}/`;
}

/** The domain every store gets under the platform until it connects one of its own. */
export const STOREFRONT_DOMAIN = 'kovrin.shop';
