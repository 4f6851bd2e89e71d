/** The store's public address, as the frame and the home screen show it. */
import { STOREFRONT_DOMAIN } from './config';
import { isRecord } from './json';

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The slug's address under the storefront domain, or empty without a slug. */
export function storefrontAddress(seller: unknown, domain = STOREFRONT_DOMAIN): string {
  const slug = isRecord(seller) ? text(seller.slug) : '';
  return slug === '' ? '' : `${slug}.${domain}`;
}

/**
 * The primary active custom domain, else the first active one, else the slug under the
 * storefront domain, else empty (the store has no address yet).
 */
export function storeAddress(seller: unknown, domain = STOREFRONT_DOMAIN): string {
  if (!isRecord(seller)) return '';
  const domains = Array.isArray(seller.custom_domains)
    ? seller.custom_domains.filter(isRecord)
    : [];
  const active = domains.filter((entry) => entry.status === 'active' && text(entry.domain) !== '');
  const chosen = active.find((entry) => entry.primary === true) ?? active[0];
  if (chosen !== undefined) return text(chosen.domain);
  return storefrontAddress(seller, domain);
}

/** The address as a link; an address that already names its scheme keeps it. */
export function storeLink(address: string): string {
  return /^https?:\/\//i.test(address) ? address : `https://${address}`;
}
