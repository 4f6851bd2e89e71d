/** Print template records as the backend keeps them, and which one a document uses. */
import { isRecord } from '../../core/json';
import { BACKEND_TYPE, type DocumentType } from './documentTypes';

export interface PrintTemplate {
  _id: string;
  /** The backend's name of the document type ("packing_slip", ...). */
  type: string;
  name: string;
  settings: unknown;
  is_default: boolean;
  updated_at?: string;
}

/**
 * A template record from the backend, or null when it has no id or type to file it
 * under. Fields this console does not know are kept.
 */
export function parsePrintTemplate(value: unknown): PrintTemplate | null {
  if (!isRecord(value) || typeof value._id !== 'string' || typeof value.type !== 'string') {
    return null;
  }
  return {
    ...value,
    _id: value._id,
    type: value.type,
    name: typeof value.name === 'string' ? value.name : '',
    settings: value.settings,
    is_default: value.is_default === true,
    ...(typeof value.updated_at === 'string' ? { updated_at: value.updated_at } : {}),
  };
}

export function templatesOfType(
  templates: readonly PrintTemplate[],
  type: DocumentType,
): PrintTemplate[] {
  const backendType = BACKEND_TYPE[type];
  return templates.filter((template) => template.type === backendType);
}

/**
 * The template a document of the type prints with: the seller's default of that type,
 * else their first of that type, else none (the built-in layout).
 */
export function templateForType(
  templates: readonly PrintTemplate[],
  type: DocumentType,
): PrintTemplate | null {
  const ofType = templatesOfType(templates, type);
  return ofType.find((template) => template.is_default) ?? ofType[0] ?? null;
}

/**
 * The template of the till's dialog receipt: only a receipt template marked as the
 * default; otherwise the built-in layout.
 */
export function tillReceiptTemplate(templates: readonly PrintTemplate[]): PrintTemplate | null {
  return templatesOfType(templates, 'receipt').find((template) => template.is_default) ?? null;
}
