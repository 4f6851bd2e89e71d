/** The tools catalogue: small utilities around the store, offered on the tools page. */

export type ToolCategory =
  | 'fulfillment'
  | 'marketing'
  | 'inventory'
  | 'analytics'
  | 'customers'
  | 'finance'
  | 'data'
  | 'developer'
  | 'utilities';

export type ToolStatus = 'live' | 'beta' | 'coming_soon';

/** Names of the tool icons; the screens map them to drawings. */
export type ToolIcon =
  | 'printer'
  | 'tag'
  | 'undo'
  | 'barcode'
  | 'table'
  | 'clipboard'
  | 'qr'
  | 'megaphone'
  | 'users'
  | 'download'
  | 'upload'
  | 'file-text'
  | 'calculator'
  | 'webhook';

export interface Tool {
  slug: string;
  name: string;
  description: string;
  icon: ToolIcon;
  category: ToolCategory;
  status: ToolStatus;
  href: string;
  keywords: readonly string[];
}

export const CATEGORY_LABELS: Readonly<Record<ToolCategory, string>> = {
  fulfillment: 'Fulfillment',
  marketing: 'Marketing',
  inventory: 'Inventory',
  analytics: 'Analytics',
  customers: 'Customers',
  finance: 'Finances',
  data: 'Data',
  developer: 'Developer',
  utilities: 'Utilities',
};

export const TOOLS: readonly Tool[] = [
  {
    slug: 'order-printer',
    name: 'Order printer',
    description:
      'Print invoices, packing slips, pick lists and receipts. Bulk-print up to 50 orders at once.',
    icon: 'printer',
    category: 'fulfillment',
    status: 'live',
    href: '/tools/order-printer',
    keywords: ['print', 'invoice', 'packing slip', 'pick list', 'receipt', 'templates'],
  },
  {
    slug: 'label-printer',
    name: 'Shipping label printer',
    description:
      'Print shipping labels for your couriers. Addresses and order numbers are filled in for you.',
    icon: 'tag',
    category: 'fulfillment',
    status: 'coming_soon',
    href: '/tools/label-printer',
    keywords: ['shipping', 'label', 'courier', 'delivery', 'address'],
  },
  {
    slug: 'return-labels',
    name: 'Return labels',
    description: 'Send customers a return label for an order. Track each return until it is back.',
    icon: 'undo',
    category: 'fulfillment',
    status: 'coming_soon',
    href: '/tools/return-labels',
    keywords: ['return', 'refund', 'label', 'exchange'],
  },
  {
    slug: 'barcode-generator',
    name: 'Barcode generator',
    description:
      'Create and print barcodes for products that have none. Scan them at the till like any other.',
    icon: 'barcode',
    category: 'inventory',
    status: 'coming_soon',
    href: '/tools/barcode-generator',
    keywords: ['barcode', 'ean', 'sku', 'sticker', 'scan'],
  },
  {
    slug: 'bulk-editor',
    name: 'Bulk editor',
    description: 'Edit prices, stock and details of many products at once. Changes apply together.',
    icon: 'table',
    category: 'inventory',
    status: 'coming_soon',
    href: '/tools/bulk-editor',
    keywords: ['bulk', 'edit', 'price', 'stock', 'spreadsheet'],
  },
  {
    slug: 'stock-take',
    name: 'Stock take',
    description:
      'Count the stock on your shelves with a scanner. Differences are adjusted for you.',
    icon: 'clipboard',
    category: 'inventory',
    status: 'coming_soon',
    href: '/tools/stock-take',
    keywords: ['stock', 'count', 'inventory', 'audit', 'shrinkage'],
  },
  {
    slug: 'qr-generator',
    name: 'QR code generator',
    description:
      'Make QR codes that open your store, a product or a promotion. Print them for your counter.',
    icon: 'qr',
    category: 'marketing',
    status: 'coming_soon',
    href: '/tools/qr-generator',
    keywords: ['qr', 'code', 'poster', 'link', 'scan'],
  },
  {
    slug: 'campaign-composer',
    name: 'Campaign composer',
    description:
      'Write and schedule WhatsApp and e-mail campaigns. Send them to a customer segment.',
    icon: 'megaphone',
    category: 'marketing',
    status: 'coming_soon',
    href: '/tools/campaign-composer',
    keywords: ['campaign', 'whatsapp', 'email', 'broadcast', 'newsletter'],
  },
  {
    slug: 'customer-import',
    name: 'Customer import',
    description:
      'Bring in customers from a spreadsheet. Duplicates are found before anything is saved.',
    icon: 'users',
    category: 'customers',
    status: 'coming_soon',
    href: '/tools/customer-import',
    keywords: ['import', 'csv', 'customers', 'contacts', 'upload'],
  },
  {
    slug: 'export-centre',
    name: 'Export centre',
    description:
      'Download orders, products, customers and reports as CSV. All exports in one place.',
    icon: 'download',
    category: 'data',
    status: 'coming_soon',
    href: '/tools/export-centre',
    keywords: ['export', 'csv', 'download', 'backup', 'report'],
  },
  {
    slug: 'product-import',
    name: 'Product import',
    description:
      'Add or update products from a spreadsheet. Every row is checked before it is saved.',
    icon: 'upload',
    category: 'data',
    status: 'coming_soon',
    href: '/tools/product-import',
    keywords: ['import', 'csv', 'products', 'catalog', 'upload'],
  },
  {
    slug: 'invoices',
    name: 'Invoices',
    description:
      'Professional invoicing with payment terms, reminders and status tracking. Customers pay by M-Pesa or card through a secure link.',
    icon: 'file-text',
    category: 'finance',
    status: 'live',
    href: '/tools/invoices',
    keywords: ['invoice', 'bill', 'payment link', 'mpesa', 'reminder', 'quote'],
  },
  {
    slug: 'vat-calculator',
    name: 'VAT / tax calculator',
    description:
      'Work out VAT included in or added to a price. Uses the Kenyan 16% rate by default.',
    icon: 'calculator',
    category: 'finance',
    status: 'coming_soon',
    href: '/tools/vat-calculator',
    keywords: ['vat', 'tax', 'kra', 'calculator', 'etims'],
  },
  {
    slug: 'webhook-tester',
    name: 'Webhook tester',
    description: 'Send test events to your webhook address. See each request and its answer.',
    icon: 'webhook',
    category: 'developer',
    status: 'coming_soon',
    href: '/tools/webhook-tester',
    keywords: ['webhook', 'api', 'developer', 'integration', 'events'],
  },
];

export function findTool(slug: string): Tool | undefined {
  return TOOLS.find((tool) => tool.slug === slug);
}

/** The tools that can be opened today. */
export function liveTools(tools: readonly Tool[] = TOOLS): Tool[] {
  return tools.filter((tool) => tool.status !== 'coming_soon');
}

/** Everything up to the description's first full stop, for one-line listings. */
export function shortDescription(tool: Tool): string {
  const stop = tool.description.indexOf('.');
  return stop === -1 ? tool.description : tool.description.slice(0, stop);
}

export type CategoryFilter = ToolCategory | 'all';

/**
 * The tools page's filter: the chosen category, then a case-insensitive search over the
 * name, description, keywords and category label.
 */
export function filterTools(
  tools: readonly Tool[],
  query: string,
  category: CategoryFilter,
): Tool[] {
  const needle = query.trim().toLowerCase();
  return tools.filter((tool) => {
    if (category !== 'all' && tool.category !== category) return false;
    if (needle === '') return true;
    return [tool.name, tool.description, CATEGORY_LABELS[tool.category], ...tool.keywords].some(
      (text) => text.toLowerCase().includes(needle),
    );
  });
}

/** How many tools each category holds, in the labels' order; empty categories included. */
export function categoryCounts(
  tools: readonly Tool[],
): { category: ToolCategory; label: string; count: number }[] {
  return (Object.keys(CATEGORY_LABELS) as ToolCategory[]).map((category) => ({
    category,
    label: CATEGORY_LABELS[category],
    count: tools.filter((tool) => tool.category === category).length,
  }));
}

/** The catalogue records of pinned slugs, in pin order; slugs the catalogue lacks are skipped. */
export function pinnedTools(slugs: readonly string[]): Tool[] {
  return slugs.map(findTool).filter((tool): tool is Tool => tool !== undefined);
}
