/**
 * Printing an invoice through the order documents: the invoice as an order record, the
 * seller's invoice template (the default, else the first, else the built-in layout), one
 * sheet in a document titled by the invoice's number.
 */
import type { DocumentOrder, DocumentSeller } from '../../printing/templates/documentData';
import { renderOrder, renderTemplate, type RenderOptions } from '../../printing/templates/render';
import { templateForType, type PrintTemplate } from '../../printing/templates/templateRecord';
import { wrapDocument } from '../../printing/templates/wrapDocument';
import { fmtDate, type Invoice } from './invoiceRecord';

/** "Wanjiku Kamau Njeri" → "Wanjiku" and "Kamau Njeri". */
function splitName(name: string): { first: string; last: string } {
  const words = name
    .trim()
    .split(/\s+/)
    .filter((word) => word !== '');
  return { first: words[0] ?? '', last: words.slice(1).join(' ') };
}

/**
 * The invoice as the order record the documents print. The stored state becomes the
 * order's status (a void invoice prints as void), the credit taken off stays with the
 * total it explains, and only a paid invoice reads as paid.
 */
export function invoiceToOrder(invoice: Invoice): DocumentOrder {
  const customer = invoice.customer ?? {};
  const { first, last } = splitName(customer.name ?? '');
  return {
    _id: invoice._id,
    order_number: invoice.invoice_number ?? null,
    status: invoice.stored_status ?? null,
    currency: invoice.currency ?? null,
    total: invoice.total ?? null,
    subtotal: invoice.subtotal ?? null,
    tax: invoice.tax_amount ?? null,
    tax_rate: invoice.tax_rate ?? null,
    discount: invoice.discount ?? null,
    shipping_cost: invoice.shipping_cost ?? null,
    credit_applied: invoice.credit_applied ?? null,
    payment_terms:
      invoice.due_date === undefined || invoice.due_date === ''
        ? 'Due on receipt'
        : `Due ${fmtDate(invoice.due_date)}`,
    items: (invoice.items ?? []).map((item) => ({
      title: item.description ?? null,
      quantity: item.quantity ?? null,
      price: item.unit_price ?? null,
    })),
    shipping_address: {
      full_name: customer.name ?? null,
      phone: customer.phone ?? null,
      address_line_1: customer.address ?? null,
      tax_id: customer.kra_pin ?? null,
    },
    customer: {
      first_name: first,
      last_name: last,
      email: customer.email ?? null,
      phone: customer.phone ?? null,
    },
    payment: { status: invoice.stored_status === 'paid' ? 'paid' : 'pending', method: 'invoice' },
    notes: invoice.notes ?? null,
    created_at: invoice.issue_date ?? null,
  };
}

export function invoiceDocumentTitle(invoice: Invoice): string {
  return `Invoice ${invoice.invoice_number ?? ''}`.trim();
}

/** The printable document of the invoice with the template it prints with. */
export function invoicePrintHtml(
  invoice: Invoice,
  seller: DocumentSeller | null,
  templates: readonly PrintTemplate[],
  options: RenderOptions = {},
): string {
  const order = invoiceToOrder(invoice);
  const template = templateForType(templates, 'invoice');
  const sheet =
    template === null
      ? renderOrder('invoice', order, seller, options)
      : renderTemplate('invoice', order, seller, template.settings, options);
  return wrapDocument([sheet], invoiceDocumentTitle(invoice));
}
