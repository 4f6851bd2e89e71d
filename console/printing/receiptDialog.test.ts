import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_PRINTER_CONFIG } from './printerProfile';
import { MERCHANT_COPY_BANNER, type HtmlDocumentPrinter } from './receiptDialog';
import { printSaleReceipt, type CompletedSale } from './receiptPrint';
import { createPrintHost } from './printHost';
import { usePrintTemplatesStore } from './templates/printTemplatesStore';
import { tableRows, textOf } from './templates/testDocuments';

const SALE: CompletedSale = {
  orderId: '65f0c0ffee00000000abc123',
  orderNumber: 'OFF-3F2A1B',
  clientUuid: '3f2a1b7c-0000-4000-8000-000000000001',
  total: 1000,
  subtotal: 1100,
  discount: 100,
  lines: [
    { title: 'Unga 2kg', variant_name: 'Maize', quantity: 2, price: 250 },
    { title: 'Sugar 1kg', quantity: 4, price: 150 },
  ],
  tender: 'cash',
};
const STORE = { store_name: 'Duka', currency: 'KES', business_email: 'hi@duka.co.ke' };

/** Prints the sale through the dialog path with the default renderer; gives the document. */
async function dialogDocument(printMerchantCopy = false): Promise<string> {
  const printHtml = vi.fn<HtmlDocumentPrinter>(() => Promise.resolve());
  await printSaleReceipt(SALE, STORE, null, {
    profile: { ...DEFAULT_PRINTER_CONFIG, printMerchantCopy },
    host: createPrintHost('plain-browser'),
    printHtml,
    now: () => '2026-03-01T09:00:00.000Z',
  });
  expect(printHtml).toHaveBeenCalledTimes(1);
  return printHtml.mock.calls[0]?.[0] ?? '';
}

afterEach(() => {
  usePrintTemplatesStore.setState({ templates: [] });
});

describe('the receipt the print dialog gets', () => {
  it('is the built-in receipt layout while the seller has no default receipt template', async () => {
    usePrintTemplatesStore.setState({
      templates: [
        {
          _id: 't1',
          type: 'receipt',
          name: 'Draft',
          is_default: false,
          settings: { footer: { thank_you_message: 'Draft!' } },
        },
      ],
    });
    const html = await dialogDocument();
    expect(html).toContain('<div class="sheet receipt doc-receipt"');
    expect(tableRows(html, 'receipt-items')).toEqual([
      ['Unga 2kg Maize', '2×', 'Ksh 500'],
      ['Sugar 1kg', '4×', 'Ksh 600'],
      ['Subtotal', 'Ksh 1,100'],
      ['Discount', '-Ksh 100'],
      ['Total', 'Ksh 1,000'],
    ]);
    expect(textOf(html)).toContain(
      'Paid via Cash KRA eTIMS PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT',
    );
    expect(textOf(html)).toContain('Thank you!');
  });

  it('follows the seller’s default receipt template', async () => {
    usePrintTemplatesStore.setState({
      templates: [
        {
          _id: 't2',
          type: 'receipt',
          name: 'Till',
          is_default: true,
          settings: {
            branding: { language: 'sw' },
            footer: { thank_you_message: 'Asante kwa kununua!' },
          },
        },
      ],
    });
    const text = textOf(await dialogDocument());
    expect(text).toContain('Jumla kuu Ksh 1,000');
    expect(text).toContain('Asante kwa kununua!');
  });

  it('puts the merchant banner inside the copy’s sheet, on a page of its own', async () => {
    const html = await dialogDocument(true);
    expect(html.match(/class="sheet receipt doc-receipt"/g)).toHaveLength(2);
    expect(html).toMatch(
      new RegExp(
        `<div class="merchant-copy-page"><div class="sheet receipt doc-receipt"[^>]*>${MERCHANT_COPY_BANNER}`,
      ),
    );
  });
});
