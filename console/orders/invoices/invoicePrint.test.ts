import { describe, expect, it } from 'vitest';
import type { PrintTemplate } from '../../printing/templates/templateRecord';
import { tableRows, textOf } from '../../printing/templates/testDocuments';
import type { Invoice } from './invoiceRecord';
import { invoicePrintHtml, invoiceToOrder } from './invoicePrint';

// A sent invoice: 2 days of fitting at 500, 100 off, 16 % VAT, 200 of store credit used.
const INVOICE: Invoice = {
  _id: '6650c0ffee00000000000001',
  invoice_number: 'INV-0007',
  status: 'overdue',
  stored_status: 'sent',
  days_overdue: 3,
  customer: {
    name: 'Wanjiku Kamau Njeri',
    email: 'wanjiku@example.co.ke',
    phone: '0712345678',
    address: 'Ngong Road 4',
    kra_pin: 'A123456789B',
  },
  items: [{ description: 'Shop fitting (days)', quantity: 2, unit_price: 500, amount: 1000 }],
  subtotal: 1000,
  discount: 100,
  tax_rate: 16,
  tax_amount: 144,
  shipping_cost: 0,
  credit_applied: 200,
  total: 844,
  currency: 'KES',
  issue_date: '2026-03-15T08:00:00Z',
  due_date: '2026-04-14T08:00:00Z',
  notes: 'Thank you',
};

const SELLER = { store_name: 'Mama Mboga Fresh', email: 'owner@example.co.ke' };
const noQr = { drawQr: () => '<svg></svg>' };

function template(id: string, isDefault: boolean, title: string): PrintTemplate {
  return {
    _id: id,
    type: 'invoice',
    name: id,
    is_default: isDefault,
    settings: { header: { document_title: title } },
  };
}

describe('an invoice as the order record the documents print', () => {
  it('carries the figures, the items, the bill-to and the stored state', () => {
    expect(invoiceToOrder(INVOICE)).toMatchObject({
      _id: INVOICE._id,
      order_number: 'INV-0007',
      status: 'sent',
      currency: 'KES',
      subtotal: 1000,
      discount: 100,
      tax: 144,
      credit_applied: 200,
      total: 844,
      items: [{ title: 'Shop fitting (days)', quantity: 2, price: 500 }],
      shipping_address: {
        full_name: 'Wanjiku Kamau Njeri',
        phone: '0712345678',
        address_line_1: 'Ngong Road 4',
        tax_id: 'A123456789B',
      },
      customer: { first_name: 'Wanjiku', last_name: 'Kamau Njeri' },
      payment: { status: 'pending', method: 'invoice' },
      notes: 'Thank you',
      created_at: '2026-03-15T08:00:00Z',
    });
  });

  it.each<[string, Partial<Invoice>, string, string]>([
    ['a one-word name', { customer: { name: 'Acme' } }, 'Acme', ''],
    [
      'a name with stray blanks',
      { customer: { name: ' Otieno   Achieng  ' } },
      'Otieno',
      'Achieng',
    ],
    ['no name', { customer: {} }, '', ''],
  ])('splits %s into first and last name', (_name, patch, first, last) => {
    const order = invoiceToOrder({ ...INVOICE, ...patch });
    expect(order.customer).toMatchObject({ first_name: first, last_name: last });
  });

  it.each<[string, string]>([
    ['paid', 'paid'],
    ['sent', 'pending'],
    ['viewed', 'pending'],
    ['draft', 'pending'],
    ['void', 'pending'],
  ])('reads a %s invoice as payment %s', (stored, payment) => {
    expect(invoiceToOrder({ ...INVOICE, stored_status: stored }).payment?.status).toBe(payment);
  });
});

describe('the printed invoice', () => {
  it('is titled by its number and adds up to the total due, credit included', () => {
    const html = invoicePrintHtml(INVOICE, SELLER, [], noQr);
    expect(html).toContain('<title>Invoice INV-0007</title>');
    expect(tableRows(html, 'totals')).toEqual([
      ['Subtotal', 'Ksh 1,000'],
      ['Discount', '-Ksh 100'],
      ['VAT 16 %', 'Ksh 144'],
      ['Store credit', '-Ksh 200'],
      ['Total', 'Ksh 844'],
    ]);
  });

  it('prints a void invoice as void', () => {
    const html = invoicePrintHtml(
      { ...INVOICE, stored_status: 'void', status: 'void' },
      SELLER,
      [],
      noQr,
    );
    expect(html).toContain('<div class="void-mark">VOID</div>');
    expect(textOf(html)).toContain('VOID');
    expect(html).toContain('badge-void');
    expect(html).not.toContain('class="badge badge-pending"');
  });

  it.each<[string, Partial<Invoice>, string]>([
    ['its due date', {}, 'Payment terms: Due 14 Apr 2026'],
    ['due on receipt without one', { due_date: undefined }, 'Payment terms: Due on receipt'],
  ])('prints the invoice’s own terms: %s, not the template’s text', (_name, patch, line) => {
    const custom: PrintTemplate = {
      ...template('net', true, 'Invoice'),
      settings: { invoice: { payment_terms: 'Net 60' } },
    };
    const html = invoicePrintHtml({ ...INVOICE, ...patch }, SELLER, [custom], noQr);
    expect(textOf(html)).toContain(line);
    expect(textOf(html)).not.toContain('Net 60');
  });

  it.each<[string, PrintTemplate[], string | null]>([
    [
      'the default invoice template',
      [template('first', false, 'First'), template('chosen', true, 'Chosen')],
      'Chosen',
    ],
    ['the first invoice template without a default', [template('first', false, 'First')], 'First'],
    [
      'the built-in layout without an invoice template',
      [{ ...template('slip', true, 'Slip'), type: 'packing_slip' }],
      'Invoice',
    ],
  ])('prints with %s', (_name, templates, title) => {
    const html = invoicePrintHtml(INVOICE, SELLER, templates, noQr);
    expect(/<div class="doc-title"[^>]*>([^<]*)<\/div>/.exec(html)?.[1]).toBe(title);
  });
});
