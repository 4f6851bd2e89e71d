/** The command palette's navigation entries and how a query narrows them. */
import { shortDescription, TOOLS, type Tool } from './tools';

export interface PaletteEntry {
  /** Unique within the palette's list. */
  id: string;
  title: string;
  subtitle: string;
  to: string;
  keywords: readonly string[];
}

function nav(
  title: string,
  subtitle: string,
  to: string,
  keywords: readonly string[],
): PaletteEntry {
  return { id: `nav:${to}`, title, subtitle, to, keywords };
}

const PAGE_ENTRIES: readonly PaletteEntry[] = [
  nav('Home', 'Dashboard overview', '/', ['dashboard', 'start', 'today']),
  nav('Orders', 'All orders', '/orders', ['sales', 'purchases', 'fulfil']),
  nav('Draft orders', 'Drafts', '/drafts', ['quote', 'unfinished']),
  nav('Abandoned checkouts', 'Recover carts', '/abandoned-checkouts', ['cart', 'recovery']),
  nav('Products', 'Catalog', '/products', ['items', 'catalogue', 'goods']),
  nav('Collections', 'Group products', '/collections', ['categories', 'groups']),
  nav('Inventory', 'Stock levels', '/inventory', ['stock', 'quantity', 'warehouse']),
  nav('Customers', 'Buyer directory', '/customers', ['buyers', 'clients', 'contacts']),
  nav('Analytics', 'Reports', '/analytics', ['stats', 'traffic', 'visitors']),
  nav('Finances', 'Direct settlement & transactions', '/finance', ['money', 'payouts', 'ledger']),
  nav('Marketing', 'Campaigns', '/marketing', ['promotions', 'programs', 'share links']),
  nav('Discounts', 'Promo codes', '/discounts', ['vouchers', 'coupons', 'offers']),
  nav('Online store', 'Storefront', '/online-store', ['website', 'themes', 'pages']),
  nav('Settings', 'Store configuration', '/settings', ['preferences', 'account', 'staff']),
  nav('Domains', 'Custom domains', '/settings/domains', ['dns', 'website address', 'url']),
  nav('Browse tools', 'Order printer, barcode, exports…', '/tools', ['utilities', 'apps']),
];

function toolEntry(tool: Tool): PaletteEntry {
  return {
    id: `tool:${tool.slug}`,
    title: tool.name,
    subtitle: `Tool · ${shortDescription(tool)}`,
    to: tool.href,
    keywords: tool.keywords,
  };
}

/** Every navigation entry: the pages, then one per catalogue tool. */
export const NAVIGATION_ENTRIES: readonly PaletteEntry[] = [
  ...PAGE_ENTRIES,
  ...TOOLS.map(toolEntry),
];

/**
 * The entries a query keeps: all for an empty query, else those whose title, subtitle or
 * one of whose keywords contains it, ignoring letter case.
 */
export function filterNavigationEntries(
  query: string,
  entries: readonly PaletteEntry[] = NAVIGATION_ENTRIES,
): PaletteEntry[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return [...entries];
  return entries.filter((entry) =>
    [entry.title, entry.subtitle, ...entry.keywords].some((text) =>
      text.toLowerCase().includes(needle),
    ),
  );
}
