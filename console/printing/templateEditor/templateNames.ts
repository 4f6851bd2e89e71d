/** Naming templates and reading which document type a screen starts from. */
import { documentDate } from '../templates/format';
import { documentTypeInfo, isDocumentType, type DocumentType } from '../templates/documentTypes';
import { templateForType, type PrintTemplate } from '../templates/templateRecord';

/** Template names are kept to this many characters, as typed. */
export const MAX_TEMPLATE_NAME_LENGTH = 80;

/** The name a new template starts with: "Invoice — custom". */
export function customTemplateName(type: DocumentType): string {
  return `${documentTypeInfo(type).name} — custom`;
}

/** The `base` query parameter when it names a document type, else the invoice. */
export function baseFromQuery(value: string | null): DocumentType {
  return isDocumentType(value) ? value : 'invoice';
}

/** The name as it is saved, or null when nothing but blanks was typed. */
export function savedName(name: string): string | null {
  const trimmed = name.trim();
  return trimmed === '' ? null : trimmed;
}

export interface TemplateRow {
  type: DocumentType;
  name: string;
  /** The template the type prints with, or null for the built-in layout. */
  template: PrintTemplate | null;
  badge: 'Customized' | 'Built-in';
  /** "Last updated 05 Dec 2026", or the type's description. */
  detail: string;
}

/** A row of the template list: the type, its template (the default, else the first). */
export function templateRow(templates: readonly PrintTemplate[], type: DocumentType): TemplateRow {
  const info = documentTypeInfo(type);
  const template = templateForType(templates, type);
  const updated = template === null ? '' : documentDate(template.updated_at);
  return {
    type,
    name: info.name,
    template,
    badge: template === null ? 'Built-in' : 'Customized',
    detail: updated === '' ? info.description : `Last updated ${updated}`,
  };
}
