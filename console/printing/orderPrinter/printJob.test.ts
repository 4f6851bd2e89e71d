import { describe, expect, it } from 'vitest';
import { MERCHANT_COPY_BANNER } from '../receiptDialog';
import { ORDER, SELLER } from '../templates/testDocuments';
import type { PrintTemplate } from '../templates/templateRecord';
import { buildPreview, buildPrintJob, type PrintJobInput } from './printJob';

const ORDERS = ['1001', '1002', '1003'].map((number, index) => ({
  ...ORDER,
  _id: `order-${index}`,
  order_number: number,
}));

const template = (type: string, name: string, settings: unknown): PrintTemplate => ({
  _id: `t-${type}`,
  type,
  name,
  settings,
  is_default: true,
});

const job = (input: Partial<PrintJobInput>) =>
  buildPrintJob({
    type: 'invoice',
    orders: ORDERS,
    seller: SELLER,
    template: null,
    paper: { paperWidth: null, printMerchantCopy: false },
    ...input,
  });

/** The printed pages in order: sheets, and merchant copies (each holding its own sheet). */
function pages(html: string): string[] {
  const body = html.slice(html.indexOf('<body>'));
  const found: string[] = [];
  let inCopy = false;
  for (const match of body.matchAll(/<div class="merchant-copy-page">|<div class="sheet/g)) {
    if (match[0].includes('merchant-copy-page')) {
      found.push('copy');
      inCopy = true;
    } else if (inCopy) {
      inCopy = false;
    } else {
      found.push('sheet');
    }
  }
  return found;
}

describe('the print job', () => {
  it('prints three receipts with merchant copies as receipt, copy, receipt, copy, receipt, copy', () => {
    const { html } = job({
      type: 'receipt',
      paper: { paperWidth: 58, printMerchantCopy: true },
    });
    expect(pages(html)).toEqual(['sheet', 'copy', 'sheet', 'copy', 'sheet', 'copy']);
    expect(html.split(MERCHANT_COPY_BANNER)).toHaveLength(4);
    // The copies follow their own receipts.
    const numbers = [...html.matchAll(/Order\s*<strong>(\d+)<\/strong>/g)].map((m) => m[1]);
    expect(numbers).toEqual(['1001', '1001', '1002', '1002', '1003', '1003']);
    // The page is as wide as the roll, before the first sheet.
    expect(html.indexOf('.sheet { width: 58mm; }')).toBeLessThan(html.indexOf('class="sheet'));
  });

  it('prints receipts without copies on an 80 mm page when the profile has no width', () => {
    const { html } = job({ type: 'receipt' });
    expect(pages(html)).toEqual(['sheet', 'sheet', 'sheet']);
    expect(html).toContain('.sheet { width: 80mm; }');
  });

  it('puts every order of a manifest on one sheet, titled by the type without a template', () => {
    const { html, title } = job({ type: 'deliveryManifest' });
    expect(title).toBe('Delivery manifest — 3 orders');
    expect(html.match(/<div class="sheet/g)).toHaveLength(1);
    for (const order of ORDERS) expect(html).toContain(`>${order.order_number}<`);
    expect(html).not.toContain('.sheet { width:');
  });

  it('sizes a custom manifest on receipt paper to the roll, with no merchant copies', () => {
    const { html, title } = job({
      type: 'deliveryManifest',
      template: template('delivery_manifest', 'Rider run', {
        branding: { paper_size: 'receipt' },
      }),
      paper: { paperWidth: 80, printMerchantCopy: true },
    });
    expect(title).toBe('Rider run — 3 orders');
    expect(html).toContain('.sheet { width: 80mm; }');
    expect(html).not.toContain('<div class="merchant-copy-page">');
  });

  it('prints full sheets with the custom template, one per order, in selection order', () => {
    const { html, title } = job({
      template: template('invoice', 'Duka invoice', { header: { document_title: 'TAX INVOICE' } }),
      orders: [ORDERS[2], ORDERS[0]].filter((order) => order !== undefined),
    });
    expect(title).toBe('Duka invoice — 2 orders');
    expect(html.match(/TAX INVOICE/g)).toHaveLength(2);
    expect(html.indexOf('1003')).toBeLessThan(html.indexOf('1001'));
    expect(html).not.toContain('.sheet { width:');
  });
});

describe('the preview', () => {
  it('is empty without an order and fits the first order to the frame', () => {
    expect(buildPreview('invoice', [], SELLER, undefined)).toBe('');
    const html = buildPreview('packingSlip', ORDERS, SELLER, undefined);
    expect(html.match(/<div class="sheet/g)).toHaveLength(1);
    expect(html).toContain('1001');
    expect(html).not.toContain('>1002<');
    expect(html).toContain('<script>');
  });

  it('shows every given order on the manifest', () => {
    const html = buildPreview('deliveryManifest', ORDERS, SELLER, undefined);
    for (const order of ORDERS) expect(html).toContain(`>${order.order_number}<`);
  });
});
