import { describe, expect, it } from 'vitest';
import type { PrintTemplate } from '../../printing/templates';
import { parseOrder, type Order } from '../orderRecord';
import { invoiceDocument } from './orderInvoicePrint';

const order: Order = (() => {
  const parsed = parseOrder({
    _id: 'o1',
    order_number: '1042',
    total: 300,
    items: [{ title: 'Maize flour 2kg', price: 150, quantity: 2 }],
  });
  if (!parsed.ok) throw new Error(parsed.error);
  return parsed.order;
})();

const seller = { store_name: 'Mama Mboga Fresh' };

function template(id: string, type: string, tagline: string, isDefault = false): PrintTemplate {
  return { _id: id, type, name: id, is_default: isDefault, settings: { header: { tagline } } };
}

describe('the order invoice document', () => {
  it('uses the built-in layout when the seller has no invoice template', () => {
    const html = invoiceDocument(
      [template('r', 'receipt', 'RECEIPT TAGLINE', true)],
      order,
      seller,
    );
    expect(html).toContain('<title>Invoice 1042</title>');
    expect(html).toContain('Maize flour 2kg');
    expect(html).not.toContain('RECEIPT TAGLINE');
  });

  it.each([
    [
      'the default invoice template',
      [template('a', 'invoice', 'FIRST'), template('b', 'invoice', 'DEFAULT', true)],
      'DEFAULT',
      'FIRST',
    ],
    [
      'the first invoice template without a default',
      [template('a', 'invoice', 'FIRST'), template('b', 'invoice', 'SECOND')],
      'FIRST',
      'SECOND',
    ],
  ])('prints with %s', (_case, templates, used, unused) => {
    const html = invoiceDocument(templates, order, seller);
    expect(html).toContain(used);
    expect(html).not.toContain(unused);
  });
});
