/** The documents a seller prints for orders, in the order the console lists them. */

export type DocumentType =
  | 'invoice'
  | 'quotation'
  | 'packingSlip'
  | 'pickList'
  | 'receipt'
  | 'deliveryNote'
  | 'deliveryManifest';

/** How the backend names a document type on a template record. */
export type BackendDocumentType =
  | 'invoice'
  | 'quotation'
  | 'packing_slip'
  | 'pick_list'
  | 'receipt'
  | 'delivery_note'
  | 'delivery_manifest';

export interface DocumentTypeInfo {
  key: DocumentType;
  backendType: BackendDocumentType;
  name: string;
  description: string;
}

export const TEMPLATES: readonly DocumentTypeInfo[] = [
  {
    key: 'invoice',
    backendType: 'invoice',
    name: 'Invoice',
    description: 'Customer-facing invoice with line items, taxes and totals.',
  },
  {
    key: 'quotation',
    backendType: 'quotation',
    name: 'Quotation',
    description:
      'Priced quote you can send before the order is confirmed. Includes a validity window.',
  },
  {
    key: 'packingSlip',
    backendType: 'packing_slip',
    name: 'Packing slip',
    description: 'Pick + pack sheet with items and quantities, no pricing.',
  },
  {
    key: 'pickList',
    backendType: 'pick_list',
    name: 'Pick list',
    description: 'Consolidated SKU list for pulling stock across orders.',
  },
  {
    key: 'receipt',
    backendType: 'receipt',
    name: 'Receipt',
    description: 'Narrow thermal-style receipt for handovers.',
  },
  {
    key: 'deliveryNote',
    backendType: 'delivery_note',
    name: 'Delivery note',
    description: 'Proof-of-delivery handover doc with a customer signature line. No prices.',
  },
  {
    key: 'deliveryManifest',
    backendType: 'delivery_manifest',
    name: 'Delivery manifest',
    description: 'Rider run sheet - one row per stop with phone, address and COD cash to collect.',
  },
];

export const BACKEND_TYPE = Object.fromEntries(
  TEMPLATES.map((info) => [info.key, info.backendType]),
) as Record<DocumentType, BackendDocumentType>;

export const FROM_BACKEND_TYPE = Object.fromEntries(
  TEMPLATES.map((info) => [info.backendType, info.key]),
) as Record<BackendDocumentType, DocumentType>;

export function documentTypeInfo(type: DocumentType): DocumentTypeInfo {
  const info = TEMPLATES.find((entry) => entry.key === type);
  if (info === undefined) throw new Error(`unknown document type "${type as string}"`);
  return info;
}

/** The console's key for a backend type, or null for a type this console does not know. */
export function documentTypeFromBackend(value: unknown): DocumentType | null {
  if (typeof value !== 'string' || !Object.hasOwn(FROM_BACKEND_TYPE, value)) return null;
  return FROM_BACKEND_TYPE[value as BackendDocumentType];
}

export function isDocumentType(value: unknown): value is DocumentType {
  return typeof value === 'string' && TEMPLATES.some((info) => info.key === value);
}
