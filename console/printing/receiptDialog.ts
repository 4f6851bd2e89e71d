/**
 * The print-dialog path for a receipt: the receipt's HTML sized to the till's paper,
 * with a merchant copy on a second page when the profile asks for one.
 *
 * The HTML itself comes from a `ReceiptHtmlRenderer` (the seller's receipt template or
 * the built-in layout) and the dialog from an `HtmlDocumentPrinter`; the defaults here
 * are deliberately plain stand-ins that the document templates replace.
 */
import { cancelTimer, startTimer, type TimerId } from '../core/platform/clock';
import { money } from './receiptText';
import { orderItems, present, type ReceiptOrder, type ReceiptStore } from './receiptTypes';

/** Renders one receipt sheet as HTML: an element with the classes "sheet receipt". */
export type ReceiptHtmlRenderer = (order: ReceiptOrder, store: ReceiptStore) => string;

/** Opens the system print dialog for a complete HTML document. */
export type HtmlDocumentPrinter = (html: string, title: string) => Promise<void>;

export const MERCHANT_COPY_BANNER =
  '<div class="merchant-copy-banner">MERCHANT COPY &mdash; keep for records</div>';

const ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => ESCAPES[character] ?? character);
}

/**
 * A bare receipt sheet: store, order number, lines and total. Used until the document
 * templates supply the seller's own receipt layout.
 */
export const plainReceiptHtml: ReceiptHtmlRenderer = (order, store) => {
  const currency = [order.currency, store.currency].find(present) ?? 'KES';
  const rows = orderItems(order).map((item) => {
    const quantity = item.quantity ?? 1;
    const title = present(item.title) ? item.title : 'Item';
    const amount = money(quantity * (item.price ?? 0), currency);
    return `<tr><td>${escapeHtml(`${quantity} × ${title}`)}</td><td>${escapeHtml(amount)}</td></tr>`;
  });
  const storeName = present(store.store_name) ? store.store_name : 'Receipt';
  const number =
    order.order_number === null || order.order_number === undefined
      ? ''
      : String(order.order_number);
  return [
    '<div class="sheet receipt">',
    `<h1>${escapeHtml(storeName)}</h1>`,
    `<p>Order ${escapeHtml(number)}</p>`,
    `<table>${rows.join('')}</table>`,
    `<p><strong>TOTAL ${escapeHtml(money(order.total, currency))}</strong></p>`,
    '</div>',
  ].join('');
};

// The first element whose class list holds "sheet", the receipt's outer box.
const SHEET_OPENING_TAG =
  /<[a-z][a-z0-9]*\s[^>]*?\bclass\s*=\s*(["'])(?:[^"']*\s)?sheet(?:\s[^"']*)?\1[^>]*>/i;

/** The receipt with the merchant-copy banner at its top, inside the sheet when there is one. */
export function withMerchantBanner(receiptHtml: string): string {
  const match = SHEET_OPENING_TAG.exec(receiptHtml);
  if (match === null) return MERCHANT_COPY_BANNER + receiptHtml;
  const end = match.index + match[0].length;
  return receiptHtml.slice(0, end) + MERCHANT_COPY_BANNER + receiptHtml.slice(end);
}

/**
 * The document handed to the print dialog: a page as wide as the paper (80 mm when
 * unset) and as long as the receipt, no margins, and the merchant copy on a page of its
 * own when asked for.
 */
export function receiptPrintDocument(
  receiptHtml: string,
  paperWidth: number | null | undefined,
  merchantCopy: boolean,
): string {
  const width = paperWidth ?? 80;
  const style = [
    '<style>',
    `@page { size: ${width}mm auto; margin: 0; }`,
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

const FRAME_REMOVE_AFTER_PRINT_MS = 500;
const FRAME_REMOVE_LATEST_MS = 60_000;

/**
 * Prints through an invisible frame so that only the document, not the console, reaches
 * the dialog. A minimal stand-in for the document printing of the templates.
 */
export const printInHiddenFrame: HtmlDocumentPrinter = (html, title) =>
  new Promise((resolve, reject) => {
    const frame = document.createElement('iframe');
    frame.setAttribute('aria-hidden', 'true');
    // The desktop shell prints the main frame when any frame asks; this mark lets it find
    // the document to print instead of the console's screen.
    frame.setAttribute('data-kovrin-print-frame', '');
    frame.className = 'print-frame';
    frame.style.cssText =
      'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden;';
    let removal: TimerId | null = null;
    const remove = () => {
      cancelTimer(removal);
      frame.remove();
    };
    frame.onload = () => {
      const view = frame.contentWindow;
      if (view === null) {
        remove();
        reject(new Error('Print failed'));
        return;
      }
      view.onafterprint = () => {
        cancelTimer(removal);
        removal = startTimer(FRAME_REMOVE_AFTER_PRINT_MS, remove);
      };
      try {
        removal = startTimer(FRAME_REMOVE_LATEST_MS, remove);
        view.focus();
        view.print();
        resolve();
      } catch (error) {
        remove();
        reject(error instanceof Error ? error : new Error('Print failed'));
      }
    };
    frame.srcdoc = `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head><body>${html}</body></html>`;
    document.body.appendChild(frame);
  });
