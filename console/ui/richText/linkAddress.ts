/** What a seller typed as a link's address, read as an address the storefront may follow. */
export type LinkAddressResult = { ok: true; href: string } | { ok: false; message: string };

/** The schemes a storefront link may have; anything else (javascript:, data:, a relative
 * path that means nothing off the console) is never a link. */
export const ALLOWED_LINK_ADDRESS = /^(?:https?:|mailto:|tel:)/i;

export const LINK_ADDRESS_MESSAGE =
  'Enter a web address such as https://shop.co.ke, an e-mail address or a phone number.';

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;
const EMAIL = /^[^\s@/:]+@[^\s@/:]+\.[^\s@/:]+$/;
const PHONE = /^\+?[\d\s()-]{6,}$/;
// A host with a dot and no spaces, optionally followed by a path: "shop.co.ke/sugar".
const BARE_HOST = /^[^\s/@:]+\.[^\s/@:]+(?::\d+)?(?:[/?#]\S*)?$/;

function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/**
 * Accepts http(s), mailto: and tel: addresses. A bare host ("shop.co.ke/sugar") is taken
 * as https, an e-mail address as mailto: and a phone number as tel:, since that is what a
 * seller means by them; any other scheme (javascript:, data:, file:) is refused.
 */
export function readLinkAddress(typed: string): LinkAddressResult {
  const text = typed.trim();
  const refused: LinkAddressResult = { ok: false, message: LINK_ADDRESS_MESSAGE };
  if (text === '') return refused;
  const scheme = SCHEME.exec(text)?.[1]?.toLowerCase();
  if (scheme === 'http' || scheme === 'https') {
    return isWebAddress(text) ? { ok: true, href: text } : refused;
  }
  if (scheme === 'mailto') {
    return EMAIL.test(text.slice('mailto:'.length).split('?')[0] ?? '')
      ? { ok: true, href: text }
      : refused;
  }
  if (scheme === 'tel') {
    const number = text.slice('tel:'.length);
    return PHONE.test(number)
      ? { ok: true, href: `tel:${number.replace(/[\s().-]/g, '')}` }
      : refused;
  }
  if (EMAIL.test(text)) return { ok: true, href: `mailto:${text}` };
  if (PHONE.test(text)) return { ok: true, href: `tel:${text.replace(/[\s().-]/g, '')}` };
  // "localhost:3000" reads as a scheme; a real scheme ("javascript:") is refused here.
  if (scheme !== undefined && !BARE_HOST.test(text)) return refused;
  if (BARE_HOST.test(text) && isWebAddress(`https://${text}`)) {
    return { ok: true, href: `https://${text}` };
  }
  return refused;
}

/** Whether an address already in the text (pasted, typed and auto-linked) may stay a link. */
export function isAllowedLinkAddress(href: string): boolean {
  return ALLOWED_LINK_ADDRESS.test(href.trim()) && readLinkAddress(href).ok;
}
