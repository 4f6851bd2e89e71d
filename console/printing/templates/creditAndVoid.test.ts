/**
 * Documents of bills settled in part with store credit, and of voided ones: the credit
 * prints as its own line so the figures add up to the total due, and a void document can
 * never be read as one still to be paid.
 */
import { describe, expect, it } from 'vitest';
import type { DocumentOrder } from './documentData';
import type { DocumentType } from './documentTypes';
import { renderTemplate } from './render';
import { ORDER, SELLER, tableRows, textOf } from './testDocuments';

const VAT_INCLUDED = { enabled: true, rate: 16, name: 'VAT', prices_include: true };

// 1,000 of work, 100 off, 16 % VAT on the 900 (144), 200 of the customer's credit.
const CREDITED: DocumentOrder = {
  ...ORDER,
  items: [{ title: 'Shop fitting', quantity: 1, price: 1000 }],
  subtotal: 1000,
  discount: 100,
  shipping_cost: 0,
  tax: 144,
  tax_rate: 16,
  credit_applied: 200,
  total: 844,
};

const render = (type: DocumentType, order: DocumentOrder, seller = SELLER, settings?: unknown) =>
  renderTemplate(type, order, seller, settings, { drawQr: () => '<svg></svg>' });

function receiptTotals(html: string): string[][] {
  const footer = /<tfoot>([\s\S]*?)<\/tfoot>/.exec(html)?.[1] ?? '';
  return [...footer.matchAll(/<tr[^>]*>([\s\S]*?)<\/tr>/g)].map((row) =>
    [...(row[1] ?? '').matchAll(/<t[hd][^>]*>([\s\S]*?)<\/t[hd]>/g)].map((cell) =>
      textOf(cell[1] ?? ''),
    ),
  );
}

describe('store credit on a document', () => {
  const rows = [
    ['Subtotal', 'Ksh 1,000'],
    ['Discount', '-Ksh 100'],
    ['VAT 16 %', 'Ksh 144'],
    ['Store credit', '-Ksh 200'],
    ['Total', 'Ksh 844'],
  ];

  it('prints the credit after the VAT, so the lines make up the total due', () => {
    expect(tableRows(render('invoice', CREDITED), 'totals')).toEqual(rows);
  });

  it('keeps the VAT added even where the shop prices include it, the credit explaining the rest', () => {
    const html = render('invoice', CREDITED, { ...SELLER, tax: VAT_INCLUDED });
    expect(tableRows(html, 'totals')).toEqual(rows);
  });

  it('prints a total that the credit brought down to nothing', () => {
    const order = { ...CREDITED, credit_applied: 1044, total: 0 };
    expect(tableRows(render('invoice', order), 'totals').slice(-2)).toEqual([
      ['Store credit', '-Ksh 1,044'],
      ['Total', 'Ksh 0'],
    ]);
  });

  it('prints the credit on the receipt roll too', () => {
    expect(receiptTotals(render('receipt', CREDITED))).toEqual(rows);
  });
});

describe('a void document', () => {
  const VOID: DocumentOrder = { ...ORDER, status: 'void' };
  // Badge and payment line on, whatever the type's built-in layout shows.
  const BOTH_SHOWN = { header: { show_status_badge: true }, totals: { show_payment_method: true } };

  it.each<DocumentType>(['invoice', 'receipt'])('a %s says VOID, and void in its badge', (type) => {
    const html = render(type, VOID, SELLER, BOTH_SHOWN);
    expect(html).toContain('<div class="void-mark">VOID</div>');
    expect(html).toContain('<span class="badge badge-void">void</span>');
    expect(html).not.toContain('badge-pending');
    // The payment link of a voided bill no longer works: nothing may ask to pay it.
    expect(textOf(html)).not.toContain('Pay via');
  });

  it('marks it in the document’s language', () => {
    expect(render('invoice', VOID, SELLER, { branding: { language: 'sw' } })).toContain(
      '<div class="void-mark">BATILI</div>',
    );
  });

  it('marks no other document', () => {
    const html = render('invoice', { ...ORDER, status: 'paid' }, SELLER, BOTH_SHOWN);
    expect(html).not.toContain('void-mark');
    expect(textOf(html)).toContain('Pay via M-Pesa');
  });
});
