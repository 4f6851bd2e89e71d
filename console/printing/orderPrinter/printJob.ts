/**
 * The order printer's documents: the preview of the chosen type and the print job for
 * the selected orders, with the template that applies (or the built-in layout).
 */
import { receiptPrintDocument, withMerchantBanner } from '../receiptDialog';
import type { DocumentOrder, DocumentSeller } from '../templates/documentData';
import { documentTypeInfo, type DocumentType } from '../templates/documentTypes';
import { hydrateSettings } from '../templates/hydrate';
import { renderManifest, renderTemplate, type RenderOptions } from '../templates/render';
import type { PrintTemplate } from '../templates/templateRecord';
import { wrapDocument } from '../templates/wrapDocument';
import { printJobTitle } from './orderList';

/** The till's receipt paper as the printer profile gives it. */
export interface ReceiptPaper {
  /** Roll width in mm; 80 when unset. */
  paperWidth: number | null;
  printMerchantCopy: boolean;
}

export interface PrintJobInput {
  type: DocumentType;
  /** Full order records, in the order they were selected. */
  orders: readonly DocumentOrder[];
  seller: DocumentSeller | null;
  /** The seller's template for the type, or null for the built-in layout. */
  template: PrintTemplate | null;
  paper: ReceiptPaper;
  renderOptions?: RenderOptions;
}

export interface PrintJob {
  html: string;
  title: string;
}

/** One sheet per order, or one manifest sheet for them all. */
function sheetsFor({ type, orders, seller, template, renderOptions }: PrintJobInput): string[] {
  const settings = template?.settings;
  if (type === 'deliveryManifest') {
    return [renderManifest(orders, seller, settings, renderOptions)];
  }
  return orders.map((order) => renderTemplate(type, order, seller, settings, renderOptions));
}

/** Receipts, and a custom manifest laid out for the roll, print on the till's paper. */
function printsOnRoll(type: DocumentType, template: PrintTemplate | null): boolean {
  if (type === 'receipt') return true;
  return (
    type === 'deliveryManifest' &&
    template !== null &&
    hydrateSettings(type, template.settings).branding.paper_size === 'receipt'
  );
}

/**
 * The complete document for the print dialog and its title. On the roll, a style block
 * before the first sheet sizes the page to the paper; receipts are each followed by their
 * merchant copy on a page of its own when the profile asks for one.
 */
export function buildPrintJob(input: PrintJobInput): PrintJob {
  const { type, orders, template, paper } = input;
  const typeName = documentTypeInfo(type).name;
  const title = printJobTitle(template?.name ?? null, typeName, orders.length);
  const sheets = sheetsFor(input);
  if (!printsOnRoll(type, template)) return { html: wrapDocument(sheets, title), title };

  // The receipt document of an empty receipt is the page style alone.
  const pageStyle = receiptPrintDocument('', paper.paperWidth, false);
  const copies = type === 'receipt' && paper.printMerchantCopy;
  const body = sheets.map((sheet) =>
    copies ? `${sheet}<div class="merchant-copy-page">${withMerchantBanner(sheet)}</div>` : sheet,
  );
  return { html: wrapDocument([pageStyle, ...body], title), title };
}

/**
 * The preview: the first order as the type, or for the manifest every order given, with
 * the template's settings (or the built-in layout), fitted to its frame.
 */
export function buildPreview(
  type: DocumentType,
  orders: readonly DocumentOrder[],
  seller: DocumentSeller | null,
  settings: unknown,
  renderOptions?: RenderOptions,
): string {
  const first = orders[0];
  if (first === undefined) return '';
  const sheet =
    type === 'deliveryManifest'
      ? renderManifest(orders, seller, settings, renderOptions)
      : renderTemplate(type, first, seller, settings, renderOptions);
  return wrapDocument([sheet], documentTypeInfo(type).name, true);
}
