/**
 * The order's invoice as one printable document: the seller's default invoice template,
 * else their first, else the built-in layout.
 */
import {
  renderOrder,
  renderTemplate,
  templateForType,
  wrapDocument,
  type DocumentOrder,
  type DocumentSeller,
  type PrintTemplate,
} from '../../printing/templates';
import type { Order } from '../orderRecord';

export function invoiceTitle(order: Order): string {
  return `Invoice ${order.order_number !== '' ? order.order_number : order._id}`;
}

export function invoiceDocument(
  templates: readonly PrintTemplate[],
  order: Order,
  seller: DocumentSeller | null,
): string {
  const template = templateForType(templates, 'invoice');
  const document = order as unknown as DocumentOrder;
  const sheet =
    template === null
      ? renderOrder('invoice', document, seller)
      : renderTemplate('invoice', document, seller, template.settings);
  return wrapDocument([sheet], invoiceTitle(order));
}
