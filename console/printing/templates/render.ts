/**
 * Rendering orders into printable sheets. Each function gives the HTML of one sheet (an
 * element with the class "sheet"); `wrapDocument` makes a printable document of sheets.
 */
import { receiptRedirectUrl } from '../../core/outbox/offlineOrder';
import { record, type DocumentOrder, type DocumentSeller } from './documentData';
import { documentTypeInfo, type DocumentType } from './documentTypes';
import { fullSheetHtml, type SheetContext } from './fullSheet';
import { hydrateSettings } from './hydrate';
import { manifestSheetHtml } from './manifestSheet';
import { drawQrSvg, type QrSvgDrawer } from './qrCode';
import { receiptSheetHtml } from './receiptSheet';

/** What rendering takes from its surroundings; tests and previews may replace any of it. */
export interface RenderOptions {
  drawQr?: QrSvgDrawer;
  /** The public link of a sale's receipt, from its client id. */
  receiptLink?: (clientUuid: string) => string;
  now?: () => Date;
}

function sheetContext(order: DocumentOrder | null, options: RenderOptions): SheetContext {
  return {
    order,
    drawQr: options.drawQr ?? drawQrSvg,
    receiptLink: options.receiptLink ?? receiptRedirectUrl,
    now: options.now ?? (() => new Date()),
  };
}

// A record stands in for a missing one so that a half-loaded order still prints.
function orderRecord(order: DocumentOrder | null | undefined): DocumentOrder {
  return record(order) ?? {};
}

function sellerRecord(seller: DocumentSeller | null | undefined): DocumentSeller {
  return record(seller) ?? {};
}

/** One sheet of the order as the document type, with the template's stored settings. */
export function renderTemplate(
  type: DocumentType,
  order: DocumentOrder | null | undefined,
  seller: DocumentSeller | null | undefined,
  storedSettings?: unknown,
  options: RenderOptions = {},
): string {
  documentTypeInfo(type);
  const settings = hydrateSettings(type, storedSettings);
  if (type === 'deliveryManifest') {
    return renderManifest([orderRecord(order)], seller, storedSettings, options);
  }
  const document = orderRecord(order);
  const context = sheetContext(document, options);
  const render = settings.branding.paper_size === 'receipt' ? receiptSheetHtml : fullSheetHtml;
  return render(type, document, sellerRecord(seller), settings, context);
}

/** One sheet of the order in the document type's built-in layout. */
export function renderOrder(
  type: DocumentType,
  order: DocumentOrder | null | undefined,
  seller: DocumentSeller | null | undefined,
  options: RenderOptions = {},
): string {
  return renderTemplate(type, order, seller, undefined, options);
}

/** One delivery manifest sheet for all the orders, in the order given. */
export function renderManifest(
  orders: readonly DocumentOrder[],
  seller: DocumentSeller | null | undefined,
  storedSettings?: unknown,
  options: RenderOptions = {},
): string {
  const settings = hydrateSettings('deliveryManifest', storedSettings);
  const list = Array.isArray(orders) ? orders : [];
  return manifestSheetHtml(list, sellerRecord(seller), settings, sheetContext(null, options));
}
