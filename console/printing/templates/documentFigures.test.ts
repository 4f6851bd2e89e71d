/**
 * Figures on documents that a reader can check: the totals add up (every charge named,
 * the VAT placed and worded by the shop's setting), the payment line says only what is
 * true of the payment, and the bill names the customer.
 */
import { describe, expect, it } from 'vitest';
import type { DocumentOrder, DocumentSeller } from './documentData';
import type { DocumentType } from './documentTypes';
import { renderTemplate } from './render';
import { ORDER, SELLER, tableRows, textOf } from './testDocuments';

const VAT_INCLUDED = { enabled: true, rate: 16, name: 'VAT', prices_include: true };
const VAT_ADDED = { ...VAT_INCLUDED, prices_include: false };

const PLAIN: DocumentOrder = {
  ...ORDER,
  items: [{ title: 'Unga 2kg', quantity: 1, price: 180 }],
  subtotal: 180,
  discount: 0,
  shipping_cost: 0,
  tax: 0,
  total: 180,
};

const render = (
  type: DocumentType,
  order: DocumentOrder,
  seller: DocumentSeller = SELLER,
  settings?: unknown,
) => renderTemplate(type, order, seller, settings, { drawQr: () => '<svg></svg>' });

/** The totals rows of an A4 sheet, or of the footer of a receipt roll's item table. */
function totalsOf(html: string): string[][] {
  const footer = /<tfoot>([\s\S]*?)<\/tfoot>/.exec(html)?.[1];
  if (footer === undefined) return tableRows(html, 'totals');
  return [...footer.matchAll(/<tr[^>]*>([\s\S]*?)<\/tr>/g)].map((row) =>
    [...(row[1] ?? '').matchAll(/<t[hd][^>]*>([\s\S]*?)<\/t[hd]>/g)].map((cell) =>
      textOf(cell[1] ?? ''),
    ),
  );
}

describe('totals that add up on paper', () => {
  it.each<[string, DocumentType, DocumentOrder, DocumentSeller, unknown, string[][]]>([
    [
      'an invoice whose prices include VAT says so under the total',
      'invoice',
      { ...PLAIN, tax: 24.83 },
      { ...SELLER, tax: VAT_INCLUDED },
      undefined,
      [
        ['Subtotal', 'Ksh 180'],
        ['Total', 'Ksh 180'],
        ['VAT 16 % incl.', 'Ksh 24.83'],
      ],
    ],
    [
      'without the shop’s setting the figures still tell that the tax is included',
      'invoice',
      { ...PLAIN, tax: 24.83 },
      SELLER,
      undefined,
      [
        ['Subtotal', 'Ksh 180'],
        ['Total', 'Ksh 180'],
        ['Tax incl.', 'Ksh 24.83'],
      ],
    ],
    [
      'VAT on top of the prices is added before the total',
      'invoice',
      { ...PLAIN, subtotal: 100, tax: 16, total: 116 },
      { ...SELLER, tax: VAT_ADDED },
      undefined,
      [
        ['Subtotal', 'Ksh 100'],
        ['VAT 16 %', 'Ksh 16'],
        ['Total', 'Ksh 116'],
      ],
    ],
    [
      'a receipt names the M-Pesa fee that makes up its total',
      'receipt',
      { ...PLAIN, payment: { method: 'mpesa' }, subtotal: 95, service_fee: 1, total: 96 },
      SELLER,
      undefined,
      [
        ['Subtotal', 'Ksh 95'],
        ['M-Pesa fee', 'Ksh 1'],
        ['Total', 'Ksh 96'],
      ],
    ],
    [
      'a card fee and a tip on an invoice',
      'invoice',
      { ...PLAIN, payment: { method: 'card' }, service_fee: 5.4, tip: 20, total: 205.4 },
      SELLER,
      undefined,
      [
        ['Subtotal', 'Ksh 180'],
        ['Card fee', 'Ksh 5.4'],
        ['Tip', 'Ksh 20'],
        ['Total', 'Ksh 205.4'],
      ],
    ],
    [
      'an old order whose total holds more than its lines gets a line for the rest',
      'receipt',
      { ...PLAIN, subtotal: 95, total: 96 },
      SELLER,
      undefined,
      [
        ['Subtotal', 'Ksh 95'],
        ['Other charges', 'Ksh 1'],
        ['Total', 'Ksh 96'],
      ],
    ],
    [
      'a total below its lines shows the adjustment',
      'invoice',
      { ...PLAIN, subtotal: 100, total: 95 },
      SELLER,
      undefined,
      [
        ['Subtotal', 'Ksh 100'],
        ['Adjustment', '-Ksh 5'],
        ['Total', 'Ksh 95'],
      ],
    ],
    [
      'a row the template switches off still counts, as other charges',
      'invoice',
      { ...PLAIN, shipping_cost: 250, total: 430 },
      SELLER,
      { totals: { show_shipping: false } },
      [
        ['Subtotal', 'Ksh 180'],
        ['Other charges', 'Ksh 250'],
        ['Total', 'Ksh 430'],
      ],
    ],
    [
      'a Kiswahili invoice words the included VAT in Kiswahili',
      'invoice',
      { ...PLAIN, tax: 24.83 },
      { ...SELLER, tax: VAT_INCLUDED },
      { branding: { language: 'sw' } },
      [
        ['Jumla ndogo', 'Ksh 180'],
        ['Jumla kuu', 'Ksh 180'],
        ['VAT 16 % imejumuishwa', 'Ksh 24.83'],
      ],
    ],
  ])('%s', (_name, type, order, seller, settings, rows) => {
    expect(totalsOf(render(type, order, seller, settings))).toEqual(rows);
  });

  it('prints the included VAT on the receipt roll as well', () => {
    const html = render('receipt', { ...PLAIN, tax: 24.83 }, { ...SELLER, tax: VAT_INCLUDED });
    expect(totalsOf(html).slice(0, 3)).toEqual([
      ['Subtotal', 'Ksh 180'],
      ['Total', 'Ksh 180'],
      ['VAT 16 % incl.', 'Ksh 24.83'],
    ]);
  });
});

describe('the payment line', () => {
  it.each<[string, { status?: string; method: string }, string]>([
    ['paid', { status: 'paid', method: 'mpesa' }, 'Paid via M-Pesa'],
    ['not paid yet', { status: 'pending', method: 'mpesa' }, 'Pay via M-Pesa'],
    ['without a status', { method: 'cash_on_delivery' }, 'Pay via Cash on delivery'],
    ['refunded', { status: 'refunded', method: 'card' }, 'Refunded via Card'],
  ])('a delivery note for an order %s', (_name, payment, line) => {
    const text = textOf(render('deliveryNote', { ...ORDER, payment }));
    expect(text).toContain(line);
    expect(text).not.toMatch(/mpesa|cash_on_delivery| card/);
  });
});

describe('the bill', () => {
  it('names the customer when the order holds no address for them', () => {
    const order = { ...ORDER, shipping_address: null, billing_address: null };
    const text = textOf(render('invoice', order));
    expect(text).toContain('Bill to Amina Otieno amina@example.co.ke');
    expect(text).not.toContain('Bill to —');
  });

  it('names the customer on an address that has no name of its own', () => {
    const order = { ...ORDER, billing_address: { address_line_1: 'P.O. Box 42', city: 'Thika' } };
    expect(textOf(render('invoice', order))).toContain(
      'Bill to Amina Otieno P.O. Box 42 Thika amina@example.co.ke',
    );
  });

  it('keeps the dash for an order with neither customer nor address', () => {
    const order = { ...ORDER, customer: null, shipping_address: null };
    expect(textOf(render('invoice', order))).toContain('Bill to —');
  });
});
