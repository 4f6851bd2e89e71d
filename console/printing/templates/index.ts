/** Print templates and document rendering: what the order screens and the till use. */
export {
  BLOCK_KINDS,
  MAX_BLOCKS,
  createBlock,
  isBlockKind,
  type BlockKind,
  type TemplateBlock,
} from './blocks';
export type { DocumentOrder, DocumentSeller } from './documentData';
export {
  BACKEND_TYPE,
  FROM_BACKEND_TYPE,
  TEMPLATES,
  documentTypeFromBackend,
  documentTypeInfo,
  isDocumentType,
  type BackendDocumentType,
  type DocumentType,
} from './documentTypes';
export { documentDate, money } from './format';
export { escapeHtml, safeUrl } from './html';
export { hydrateSettings, settingsProblems } from './hydrate';
export { LABELS, label, type DocumentLanguage } from './labels';
export { printHTML, PRINT_FRAME_ATTRIBUTE } from './printHtml';
export {
  createPrintTemplatesStore,
  usePrintTemplatesStore,
  type PrintTemplatesState,
} from './printTemplatesStore';
export { drawQrSvg, type QrSvgDrawer } from './qrCode';
export { renderManifest, renderOrder, renderTemplate, type RenderOptions } from './render';
export { CHOICES, NUMBER_RANGES, defaultSettings, type TemplateSettings } from './settings';
export { templateForType, tillReceiptTemplate, type PrintTemplate } from './templateRecord';
export { wrapDocument } from './wrapDocument';
