/** A small order and store for document tests, and helpers that read printed HTML back. */
import type { DocumentOrder, DocumentSeller } from './documentData';

export const ORDER: DocumentOrder = {
  _id: '65f0c0ffee00000000abc123',
  order_number: '1001',
  currency: 'KES',
  created_at: '2026-03-01T09:00:00.000Z',
  notes: 'Leave at the gate',
  items: [
    { title: 'Unga 2kg', sku: 'UNG-2', quantity: 2, price: 1500, variant_title: 'Maize' },
    { title: 'Sugar 1kg', quantity: 1, price: 500 },
  ],
  customer: {
    first_name: 'Amina',
    last_name: 'Otieno',
    email: 'amina@example.co.ke',
    phone: '0712345678',
  },
  shipping_address: {
    full_name: 'Amina Otieno',
    address_line_1: 'Moi Avenue 12',
    city: 'Nairobi',
    country: 'Kenya',
  },
  payment: { status: 'pending', method: 'M-PESA' },
  subtotal: 3500,
  discount: 150,
  shipping_cost: 250,
  tax: 0,
  total: 3600,
  client_uuid: '3f2a1b7c-0000-4000-8000-000000000001',
};

export const FISCALISED: DocumentOrder = {
  ...ORDER,
  // Only a paid sale is fiscalised.
  payment: { status: 'paid', method: 'M-PESA' },
  etims_cu_number: 'KRACU0100000001',
  etims_invoice_number: '0100000001/42',
  etims_qr_url: 'https://etims.kra.go.ke/verify?inv=42',
  etims_synced_at: '2026-03-01T09:05:00.000Z',
};

export const SELLER: DocumentSeller = {
  store_name: 'Duka la Mama',
  business_email: 'hello@duka.co.ke',
  phone: '0700000000',
  tax_id: 'P051234567X',
  locations: [{ address: 'Tom Mboya St', city: 'Nairobi', country: 'Kenya' }],
};

const ENTITIES: Record<string, string> = {
  '&amp;': '&',
  '&lt;': '<',
  '&gt;': '>',
  '&quot;': '"',
  '&#39;': "'",
  '&mdash;': '—',
};

/** The text a reader sees: tags dropped, entities decoded, white space collapsed. */
export function textOf(html: string): string {
  return html
    .replace(/<[^>]*>/g, ' ')
    .replace(/&(?:amp|lt|gt|quot|#39|mdash);/g, (entity) => ENTITIES[entity] ?? entity)
    .replace(/\s+/g, ' ')
    .trim();
}

/** The cells' texts, row by row, of the first table whose class list holds the class. */
export function tableRows(html: string, tableClass: string): string[][] {
  const table = new RegExp(`<table class="${tableClass}">([\\s\\S]*?)</table>`).exec(html);
  if (table === null) return [];
  return [...(table[1] ?? '').matchAll(/<tr[^>]*>([\s\S]*?)<\/tr>/g)].map((row) =>
    [...(row[1] ?? '').matchAll(/<t[hd][^>]*>([\s\S]*?)<\/t[hd]>/g)].map((cell) =>
      textOf(cell[1] ?? ''),
    ),
  );
}

/** The opening tags in the HTML, for checks on attributes. */
export function openingTags(html: string): string[] {
  return html.match(/<[a-z][^>]*>/gi) ?? [];
}
