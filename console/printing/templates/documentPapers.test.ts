/**
 * Every document type on both kinds of paper: the sheet it makes, its Kiswahili labels,
 * a hostile customer name, and the amount and date rules that the receipt roll and the
 * quotation add to what render.test.ts covers on A4.
 */
import { describe, expect, it } from 'vitest';
import type { DocumentOrder } from './documentData';
import { TEMPLATES, type DocumentType } from './documentTypes';
import { renderManifest, renderTemplate, type RenderOptions } from './render';
import { ORDER, SELLER, tableRows, textOf } from './testDocuments';

const OPTIONS: RenderOptions = {
  now: () => new Date('2026-03-02T08:00:00.000Z'),
  drawQr: (content, size) => `<svg data-content="${content}" width="${size}"></svg>`,
  receiptLink: (uuid) => `https://r.example/${uuid}`,
};

type Paper = 'a4' | 'receipt';

const render = (
  type: DocumentType,
  paper: Paper,
  order: DocumentOrder = ORDER,
  settings: Record<string, unknown> = {},
) =>
  renderTemplate(
    type,
    order,
    SELLER,
    { ...settings, branding: { paper_size: paper, ...(settings.branding ?? {}) } },
    OPTIONS,
  );

const EVERY_TYPE_ON_EVERY_PAPER = TEMPLATES.flatMap(({ key, name }) =>
  (['a4', 'receipt'] as const).map((paper) => ({ type: key, name, paper })),
);

/** The totals rows printed under a receipt roll's item table. */
function receiptTotals(html: string): string[][] {
  const footer = /<tfoot>([\s\S]*?)<\/tfoot>/.exec(html)?.[1] ?? '';
  return tableRows(`<table class="footer">${footer}</table>`, 'footer');
}

describe('each document type on A4 and on an 80 mm roll', () => {
  it.each(EVERY_TYPE_ON_EVERY_PAPER)('a $type on $paper', ({ type, name, paper }) => {
    const html = render(type, paper);
    const sheetClass = paper === 'receipt' ? 'sheet receipt' : 'sheet';
    expect(html.startsWith(`<div class="${sheetClass} doc-${type}"`)).toBe(true);
    // Exactly one sheet: one element opens the sheet class.
    expect(html.match(/class="sheet[ "]/g)).toHaveLength(1);
    expect(textOf(html)).toContain(name);
    expect(textOf(html)).toContain(type === 'deliveryManifest' ? 'Amina Otieno' : 'Unga 2kg');
  });

  const HOSTILE_NAME = '<img src=x onerror=alert(1)>';
  const hostileOrder: DocumentOrder = {
    ...ORDER,
    customer: { ...ORDER.customer, first_name: HOSTILE_NAME, last_name: HOSTILE_NAME },
    shipping_address: { ...ORDER.shipping_address, full_name: HOSTILE_NAME },
    billing_address: { full_name: HOSTILE_NAME },
  };
  const customerShown = {
    customer: {
      show_billing_address: true,
      show_shipping_address: true,
      show_email: true,
      show_phone: true,
    },
  };

  it.each(EVERY_TYPE_ON_EVERY_PAPER)(
    'prints a customer named like a tag as text on a $type on $paper',
    ({ type, paper }) => {
      for (const html of [
        render(type, paper, hostileOrder),
        render(type, paper, hostileOrder, customerShown),
      ]) {
        expect(html).not.toMatch(/<img[^>]*onerror/i);
      }
      // With the customer sections on, every type prints the name, escaped.
      expect(render(type, paper, hostileOrder, customerShown)).toContain(
        '&lt;img src=x onerror=alert(1)&gt;',
      );
    },
  );
});

describe('Kiswahili documents', () => {
  it.each<[DocumentType, Paper, string[]]>([
    ['quotation', 'a4', ['Halali hadi: 15 Mar 2026', 'Bei ya kimoja', 'Jumla kuu Ksh 3,600']],
    ['packingSlip', 'a4', ['Tuma kwa Amina Otieno', 'Bidhaa Bidhaa SKU Idadi']],
    ['deliveryNote', 'a4', ['# Bidhaa SKU Idadi', 'Jumla kuu Ksh 3,600 Lipa kupitia M-Pesa']],
    ['receipt', 'a4', ['Bidhaa Bidhaa Idadi Jumla', 'Lipa kupitia M-Pesa', 'Maelezo']],
    [
      'receipt',
      'receipt',
      ['Jumla ndogo Ksh 3,500 Punguzo -Ksh 150 Usafirishaji Ksh 250 Jumla kuu Ksh 3,600'],
    ],
    ['invoice', 'receipt', ['Jumla kuu Ksh 3,600']],
    [
      'deliveryManifest',
      'a4',
      [
        'Tarehe ya kutuma: 02 Mar 2026 Jumla ya vituo: 1 Dereva: Simu ya dereva:',
        '# Oda # Mteja Simu Anwani Ada ya usafirishaji Pesa ya kukusanya Sahihi',
        'Imelipwa Jumla ya pesa taslimu Ksh 250 Ksh 0 Sahihi ya dereva Imetumwa na (sahihi)',
      ],
    ],
  ])('a %s on %s uses the sw labels', (type, paper, phrases) => {
    const text = textOf(render(type, paper, ORDER, { branding: { language: 'sw' } }));
    for (const phrase of phrases) expect(text).toContain(phrase);
  });
});

describe('the zero rule on a receipt roll', () => {
  it.each<[string, DocumentOrder, string[][]]>([
    [
      'zero adjustments and a zero total print no rows',
      { ...ORDER, subtotal: 0, discount: 0, shipping_cost: 0, tax: 0, service_fee: 0, total: 0 },
      [],
    ],
    [
      'only the amounts that are there and not zero print',
      { ...ORDER, subtotal: 3500, discount: 0, shipping_cost: null, tax: 560, total: 4060 },
      [
        ['Subtotal', 'Ksh 3,500'],
        ['Tax', 'Ksh 560'],
        ['Total', 'Ksh 4,060'],
      ],
    ],
  ])('%s', (_label, order, rows) => {
    expect(receiptTotals(render('receipt', 'receipt', order))).toEqual(rows);
    expect(receiptTotals(render('invoice', 'receipt', order))).toEqual(rows);
  });
});

describe('how a till sale was settled, under a receipt’s totals', () => {
  const TILL_SALE: DocumentOrder = {
    ...ORDER,
    payment: { status: 'paid', method: 'cash' },
    cash_tendered: 4000,
    change_due: 400,
    cashier_name: 'Grace Wanjiku',
  };
  const SETTLED = [
    ['Cash', 'Ksh 4,000'],
    ['Change', 'Ksh 400'],
    ['Served by', 'Grace Wanjiku'],
  ];
  const totalsOn = (paper: Paper, html: string) =>
    paper === 'receipt' ? receiptTotals(html) : tableRows(html, 'totals');

  it.each([
    // The roll prints the payment method under its table, A4 in the totals' own table.
    ['receipt' as const, [['Total', 'Ksh 3,600'], ...SETTLED]],
    ['a4' as const, [['Total', 'Ksh 3,600'], ['Paid via', 'Cash'], ...SETTLED]],
  ])('a receipt on %s paper prints them after the total', (paper, expected) => {
    const rows = totalsOn(paper, render('receipt', paper, TILL_SALE));
    expect(rows.slice(-expected.length)).toEqual(expected);
  });

  it.each(['receipt', 'a4'] as const)('an invoice on %s paper prints none of them', (paper) => {
    const text = textOf(render('invoice', paper, TILL_SALE));
    expect(text).not.toContain('Served by');
    expect(text).not.toContain('Ksh 4,000');
  });

  it('a server order without them prints no empty rows', () => {
    expect(receiptTotals(render('receipt', 'receipt', ORDER)).map(([name]) => name)).toEqual([
      'Subtotal',
      'Discount',
      'Shipping',
      'Total',
    ]);
  });

  // The PIN sits with the store lines; a template that hides them all still names it.
  it.each(['receipt', 'a4'] as const)(
    'with every store line hidden, the seller’s KRA PIN prints under the totals on %s paper',
    (paper) => {
      const hidden = {
        header: { show_store_name: false, show_store_address: false, show_store_contact: false },
      };
      const html = render('receipt', paper, TILL_SALE, hidden);
      expect(totalsOn(paper, html).slice(-1)).toEqual([['KRA PIN', 'P051234567X']]);
      expect(textOf(html).match(/P051234567X/g)).toHaveLength(1);
      // With the store lines shown, it prints there, once.
      const shown = render('receipt', paper, TILL_SALE);
      expect(textOf(shown).match(/P051234567X/g)).toHaveLength(1);
      expect(totalsOn(paper, shown).flat()).not.toContain('KRA PIN');
    },
  );
});

describe('quotation validity', () => {
  it.each<[string, string, number | string, string]>([
    ['runs into the next year', '2026-12-25T09:00:00.000Z', 14, '08 Jan 2027'],
    ['counts a leap day', '2028-02-20T09:00:00.000Z', 14, '05 Mar 2028'],
    ['keeps a one-day quotation', '2026-03-01T09:00:00.000Z', 1, '02 Mar 2026'],
    ['holds a year at most', '2026-03-01T09:00:00.000Z', 400, '01 Mar 2027'],
    [
      'falls back to the default for a value that is not a number',
      '2026-03-01T09:00:00.000Z',
      'two weeks',
      '15 Mar 2026',
    ],
  ])('%s', (_label, createdAt, days, validUntil) => {
    const text = textOf(
      render(
        'quotation',
        'a4',
        { ...ORDER, created_at: createdAt },
        {
          quotation: { validity_days: days },
        },
      ),
    );
    expect(text).toContain(`Valid until: ${validUntil}`);
  });
});

describe('manifest cash to collect', () => {
  it.each<[string, DocumentOrder, string]>([
    [
      'an unpaid cash-on-delivery stop without a total',
      { ...ORDER, total: null, payment: { method: 'cod', status: 'pending' } },
      'Ksh 0',
    ],
    ['a stop with no payment record', { ...ORDER, payment: null }, 'Prepaid'],
    [
      'a stop paid in cash on delivery and settled',
      { ...ORDER, payment: { method: 'CASH ON DELIVERY', status: 'paid' } },
      'Prepaid',
    ],
  ])('%s', (_label, order, cell) => {
    const rows = tableRows(renderManifest([order], SELLER, undefined, OPTIONS), 'manifest-stops');
    expect(rows[1]?.[6]).toBe(cell);
  });
});
