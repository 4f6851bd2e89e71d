/**
 * The print-dialog path for a receipt: the receipt's HTML sized to the till's paper,
 * with a merchant copy on a second page when the profile asks for one.
 *
 * The HTML comes from a `ReceiptHtmlRenderer` and the dialog from an
 * `HtmlDocumentPrinter`; by default the seller's default receipt template (else the
 * built-in receipt layout) and the hidden-frame print.
 */
import { renderTemplate } from './templates/render';
import { printHTML } from './templates/printHtml';
import { usePrintTemplatesStore } from './templates/printTemplatesStore';
import { tillReceiptTemplate } from './templates/templateRecord';
import { wrapDocument } from './templates/wrapDocument';
import type { ReceiptOrder, ReceiptStore } from './receiptTypes';

/** Renders one receipt sheet as HTML: an element with the classes "sheet receipt". */
export type ReceiptHtmlRenderer = (order: ReceiptOrder, store: ReceiptStore) => string;

/** Opens the system print dialog for a complete HTML document. */
export type HtmlDocumentPrinter = (html: string, title: string) => Promise<void>;

export const MERCHANT_COPY_BANNER =
  '<div class="merchant-copy-banner">MERCHANT COPY &mdash; keep for records</div>';

/**
 * The receipt sheet of the seller's default receipt template, or of the built-in layout
 * when there is none (or the templates have not been fetched).
 */
export const templateReceiptHtml: ReceiptHtmlRenderer = (order, store) =>
  renderTemplate(
    'receipt',
    order,
    store,
    tillReceiptTemplate(usePrintTemplatesStore.getState().templates)?.settings,
  );

// The first element whose class list holds "sheet", the receipt's outer box.
const SHEET_OPENING_TAG =
  /<[a-z][a-z0-9]*\s[^>]*?\bclass\s*=\s*(["'])(?:[^"']*\s)?sheet(?:\s[^"']*)?\1[^>]*>/i;

/** The receipt with a banner at its top, inside the sheet when there is one. */
function withBanner(receiptHtml: string, banner: string): string {
  const match = SHEET_OPENING_TAG.exec(receiptHtml);
  if (match === null) return banner + receiptHtml;
  const end = match.index + match[0].length;
  return receiptHtml.slice(0, end) + banner + receiptHtml.slice(end);
}

/** The receipt with the merchant-copy banner at its top, inside the sheet when there is one. */
export function withMerchantBanner(receiptHtml: string): string {
  return withBanner(receiptHtml, MERCHANT_COPY_BANNER);
}

const REPRINT_BANNER =
  '<div class="merchant-copy-banner">COPY<br>reprint of the original receipt</div>';

/** A receipt printed again for a past sale, marked as a copy. */
export function withCopyBanner(receiptHtml: string): string {
  return withBanner(receiptHtml, REPRINT_BANNER);
}

/**
 * The document handed to the print dialog: a column as wide as the paper (80 mm when
 * unset), no page margins, and the merchant copy on a page of its own when asked for.
 * The page itself is the roll chosen in the dialog: CSS cannot ask for a page as long as
 * its content ("80mm auto" is invalid and dropped whole), and a fixed length would cut
 * long receipts.
 */
export function receiptPrintDocument(
  receiptHtml: string,
  paperWidth: number | null | undefined,
  merchantCopy: boolean,
): string {
  const width = paperWidth ?? 80;
  const style = [
    '<style>',
    '@page { margin: 0; }',
    `.sheet { width: ${width}mm; }`,
    '.merchant-copy-page { break-before: page; page-break-before: always; }',
    '.merchant-copy-banner { border: 1px solid #000; font-weight: bold; text-align: center; padding: 2mm; margin-bottom: 2mm; }',
    '</style>',
  ].join('\n');
  const copy = merchantCopy
    ? `<div class="merchant-copy-page">${withMerchantBanner(receiptHtml)}</div>`
    : '';
  return style + receiptHtml + copy;
}

/** Prints the receipt document through the hidden print frame. */
export const printReceiptInDialog: HtmlDocumentPrinter = (html, title) =>
  printHTML(wrapDocument([html], title));
