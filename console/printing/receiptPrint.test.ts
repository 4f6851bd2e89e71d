import { describe, expect, it, vi } from 'vitest';
import { receiptRedirectUrl } from '../core/outbox/offlineOrder';
import { containsRun, installFakeShell, sentBytes, shellRejection } from './fakeShellBridge';
import { createPrintHost } from './printHost';
import { DEFAULT_PRINTER_CONFIG, type PrinterProfile } from './printerProfile';
import {
  MERCHANT_COPY_BANNER,
  receiptPrintDocument,
  withMerchantBanner,
  type HtmlDocumentPrinter,
} from './receiptDialog';
import {
  createReceiptAutoPrinter,
  printSaleReceipt,
  saleReceiptOrder,
  type CompletedSale,
  type ReceiptPrintContext,
  type ReceiptPrintState,
} from './receiptPrint';

const KICK = [27, 112, 0, 25, 255];
const AT = '2025-03-04T11:05:00.000Z';

const SALE: CompletedSale = {
  orderId: '65f0c0ffee00000000abc123',
  orderNumber: 'OFF-3F2A1B',
  clientUuid: '3f2a1b7c-0000-4000-8000-000000000001',
  total: 1015,
  subtotal: 1100,
  discount: 100,
  lines: [
    { title: 'Unga 2kg', variant_name: 'Maize', quantity: 2, price: 250 },
    { title: 'Sugar 1kg', quantity: 4, price: 150 },
  ],
  customer: { name: 'Amina Otieno' },
  tender: 'cash',
  mpesaReceipt: null,
  note: 'Deliver to stall 4',
};
const STORE = { store_name: 'Duka', currency: 'KES' };

const ready = (fields: Partial<PrinterProfile> = {}): PrinterProfile => ({
  ...DEFAULT_PRINTER_CONFIG,
  enabled: true,
  host: '192.168.1.87',
  ...fields,
});

/** A context that records what the routine tells the till. */
function context(profile: PrinterProfile, extra: Partial<ReceiptPrintContext> = {}) {
  const states: ReceiptPrintState[] = [];
  const messages: string[] = [];
  const printHtml = vi.fn<HtmlDocumentPrinter>(() => Promise.resolve());
  const ctx: ReceiptPrintContext = {
    profile,
    host: createPrintHost('desktop-shell'),
    onState: (state) => states.push(state),
    showMessage: (text) => messages.push(text),
    renderReceiptHtml: (order) =>
      `<div class="sheet receipt"><p>${String(order.order_number)}</p></div>`,
    printHtml,
    now: () => AT,
    ...extra,
  };
  return { ctx, states, messages, printHtml };
}

describe('saleReceiptOrder', () => {
  it('builds the order from the sale as the till recorded it', () => {
    expect(saleReceiptOrder(SALE, STORE, null, () => AT)).toEqual({
      _id: SALE.orderId,
      order_number: 'OFF-3F2A1B',
      currency: 'KES',
      subtotal: 1100,
      discount: 100,
      service_fee: 15,
      total: 1015,
      items: [
        { title: 'Unga 2kg', variant_title: 'Maize', quantity: 2, price: 250 },
        { title: 'Sugar 1kg', variant_title: null, quantity: 4, price: 150 },
      ],
      customer: { first_name: 'Amina Otieno' },
      shipping_address: { full_name: 'Amina Otieno' },
      payment: { status: 'paid', method: 'cash' },
      client_uuid: SALE.clientUuid,
      etims_sync_status: 'pending',
      notes: 'Deliver to stall 4',
      created_at: AT,
    });
  });

  it('prints a walk-in, M-Pesa sale with its reference and never a negative fee', () => {
    const order = saleReceiptOrder(
      { ...SALE, customer: null, tender: 'mpesa', mpesaReceipt: 'SBK4Z7Q1XY', total: 990.004 },
      { store_name: 'Duka' },
      undefined,
      () => AT,
    );
    expect(order).toMatchObject({
      currency: 'KES',
      service_fee: 0,
      shipping_address: { full_name: 'Walk-in customer' },
      payment: { method: 'mpesa' },
      notes: 'M-Pesa SBK4Z7Q1XY',
    });
    expect(order).not.toHaveProperty('customer');
  });

  it('prefers the server’s order when it has its items, filling variant titles', () => {
    const server = {
      _id: SALE.orderId,
      order_number: 'KV-1042',
      etims_cu_number: 'KRACU0100000001',
      items: [{ title: 'Unga 2kg', variant_name: 'Maize', quantity: 2, price: 250 }],
    };
    expect(saleReceiptOrder(SALE, STORE, server)).toEqual({
      ...server,
      items: [
        {
          title: 'Unga 2kg',
          variant_name: 'Maize',
          variant_title: 'Maize',
          quantity: 2,
          price: 250,
        },
      ],
    });
    // A server row without its items is not enough for a receipt.
    expect(saleReceiptOrder(SALE, STORE, { order_number: 'KV-1042' }, () => AT).order_number).toBe(
      'OFF-3F2A1B',
    );
  });
});

describe('saleReceiptOrder: how the sale was settled', () => {
  const SERVER = {
    _id: SALE.orderId,
    order_number: 'KV-1042',
    etims_cu_number: 'KRACU0100000001',
    items: [{ title: 'Sugar 1kg', quantity: 4, price: 150 }],
  };
  const SETTLED = { tendered: 1100, change: 85, cashier: 'Grace Wanjiku' };
  const CASH_ROWS = { cash_tendered: 1100, change_due: 85, cashier_name: 'Grace Wanjiku' };

  // The server's row has no settlement of its own: a reprint after sync takes the sale's.
  it.each([
    ['a cash sale built from the till', { ...SALE, ...SETTLED }, null, CASH_ROWS],
    ['a cash sale reprinted from the server’s copy', { ...SALE, ...SETTLED }, SERVER, CASH_ROWS],
    [
      'an M-Pesa sale: who served, never cash figures',
      { ...SALE, ...SETTLED, tender: 'mpesa' },
      SERVER,
      { cashier_name: 'Grace Wanjiku' },
    ],
    [
      'a server copy whose own fields are junk and a sale that has none',
      { ...SALE, tendered: null, change: null, cashier: null },
      { ...SERVER, cash_tendered: Number.NaN, change_due: -5, cashier_name: '' },
      {},
    ],
    [
      'a server copy with settlement fields the sale lacks',
      SALE,
      { ...SERVER, cash_tendered: 2000, change_due: 985, cashier_name: 'Otieno' },
      { cash_tendered: 2000, change_due: 985, cashier_name: 'Otieno' },
    ],
  ])('%s', (_name, sale: CompletedSale, server, expected) => {
    const order = saleReceiptOrder(sale, STORE, server, () => AT);
    expect({
      cash_tendered: order.cash_tendered,
      change_due: order.change_due,
      cashier_name: order.cashier_name,
    }).toEqual(expected);
    if (server !== null) expect(order.etims_cu_number).toBe('KRACU0100000001');
  });

  it('an M-Pesa reprint drops cash figures the server copy holds', () => {
    const order = saleReceiptOrder({ ...SALE, tender: 'mpesa' }, STORE, {
      ...SERVER,
      cash_tendered: 2000,
      change_due: 985,
    });
    expect(order).not.toHaveProperty('cash_tendered');
    expect(order).not.toHaveProperty('change_due');
  });
});

describe('saleReceiptOrder: the VAT of a sale printed before the backend has it', () => {
  const VAT = { enabled: true, rate: 16, name: 'VAT', prices_include: true };
  // 1,100 less 100 off, and a fee of 15 on top.
  it.each<[string, CompletedSale, object, { tax?: number; service_fee: number }]>([
    ['VAT inside the prices', { ...SALE, tax: 137.93 }, VAT, { tax: 137.93, service_fee: 15 }],
    [
      'VAT on top of the prices is not taken for a fee',
      { ...SALE, tax: 160, total: 1175 },
      { ...VAT, prices_include: false },
      { tax: 160, service_fee: 15 },
    ],
    // Lines of other tax classes would make a figure worked out from the total wrong.
    ['no figure from the till: none guessed', SALE, VAT, { service_fee: 15 }],
    ['a figure that is no amount', { ...SALE, tax: Number.NaN }, VAT, { service_fee: 15 }],
  ])('%s', (_name, sale, tax, expected) => {
    const order = saleReceiptOrder(sale, { ...STORE, tax }, null, () => AT);
    expect({ tax: order.tax, service_fee: order.service_fee }).toEqual({
      tax: undefined,
      ...expected,
    });
  });
});

describe('printSaleReceipt', () => {
  it('prints silently: the customer receipt with the drawer kick, then the merchant copy without', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const { ctx, states, messages, printHtml } = context(ready({ printMerchantCopy: true }));

    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('silent');

    expect(invoke).toHaveBeenCalledTimes(2);
    const customer = sentBytes(invoke, 0);
    const merchant = sentBytes(invoke, 1);
    expect(containsRun(customer, KICK)).toBe(true);
    expect(containsRun(customer, receiptRedirectUrl(SALE.clientUuid))).toBe(true);
    expect(containsRun(customer, 'MERCHANT COPY')).toBe(false);
    expect(containsRun(merchant, '** MERCHANT COPY **')).toBe(true);
    expect(containsRun(merchant, KICK)).toBe(false);
    expect(states).toEqual(['printing', 'done']);
    expect(messages).toEqual([]);
    expect(printHtml).not.toHaveBeenCalled();
  });

  it.each([
    ['card', false],
    ['mpesa', false],
    ['cash', true],
    ['Cash', true],
    [null, true],
  ])('a %s sale kicks the drawer: %s', async (tender, kicks) => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    await printSaleReceipt({ ...SALE, tender }, STORE, null, context(ready()).ctx);
    expect(containsRun(sentBytes(invoke), KICK)).toBe(kicks);
  });

  it('a sale without a client id prints no QR code', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    await printSaleReceipt({ ...SALE, clientUuid: '' }, STORE, null, context(ready()).ctx);
    expect(containsRun(sentBytes(invoke), [29, 40, 107])).toBe(false);
  });

  it.each([
    [
      'could not reach printer at 192.168.1.87:9100 - connection timed out',
      'Could not reach printer (192.168.1.87). Opened print dialog instead.',
    ],
    [
      'printer not responding at 192.168.1.87:9100 - job not taken within 5000 ms',
      'Printer not responding (192.168.1.87). Opened print dialog instead.',
    ],
  ])('after "%s" falls back to the print dialog and says so', async (rejection, shown) => {
    installFakeShell(() => shellRejection(rejection));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { ctx, states, messages, printHtml } = context(ready({ paperWidth: 58 }));

    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('dialog');

    expect(states).toEqual(['printing', 'idle']);
    expect(messages).toEqual([shown]);
    expect(printHtml).toHaveBeenCalledTimes(1);
    const [html, title] = printHtml.mock.calls[0] ?? [];
    expect(title).toBe('Receipt OFF-3F2A1B');
    expect(html).toContain('.sheet { width: 58mm; }');
    expect(html).toContain('<div class="sheet receipt"><p>OFF-3F2A1B</p></div>');
  });

  it('in kiosk mode falls back without telling the customer', async () => {
    installFakeShell(() => shellRejection('printer write failed: broken pipe (os error 32)'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { ctx, messages, printHtml } = context(ready(), { kiosk: true });
    await printSaleReceipt(SALE, STORE, null, ctx);
    expect(messages).toEqual([]);
    expect(printHtml).toHaveBeenCalledTimes(1);
  });

  it('goes straight to the dialog, silently, when the printer has no address', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const { ctx, states, messages, printHtml } = context(
      ready({ transport: 'bluetooth', comPort: '' }),
    );
    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('dialog');
    expect(invoke).not.toHaveBeenCalled();
    expect(states).toEqual([]);
    expect(messages).toEqual([]);
    expect(printHtml).toHaveBeenCalledTimes(1);
  });

  it('uses only the dialog in a plain browser', async () => {
    const { ctx, printHtml } = context(ready(), { host: createPrintHost('plain-browser') });
    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('dialog');
    expect(printHtml).toHaveBeenCalledTimes(1);
  });

  it('a failed merchant copy leaves the printed customer receipt alone', async () => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    invoke.mockResolvedValueOnce(null).mockRejectedValueOnce('printer write failed: paper out');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { ctx, states, messages, printHtml } = context(ready({ printMerchantCopy: true }));
    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('silent');
    expect(states).toEqual(['printing', 'done']);
    expect(messages).toEqual([]);
    expect(printHtml).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith('[printing] Merchant copy failed', expect.anything());
  });

  it('only logs a dialog that fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { ctx } = context(ready({ enabled: false }), {
      printHtml: () => Promise.reject(new Error('no frame document')),
    });
    await expect(printSaleReceipt(SALE, STORE, null, ctx)).resolves.toBe('dialog');
    expect(warn).toHaveBeenCalledWith('[printing] Print failed', expect.any(Error));
  });

  it.each([
    ['no sale', null, STORE],
    ['no store', SALE, null],
  ])('does nothing with %s', async (_label, sale, store) => {
    const invoke = installFakeShell(() => Promise.resolve(null));
    const { ctx, states, printHtml } = context(ready());
    await expect(printSaleReceipt(sale, store, null, ctx)).resolves.toBe('skipped');
    expect(invoke).not.toHaveBeenCalled();
    expect(printHtml).not.toHaveBeenCalled();
    expect(states).toEqual([]);
  });
});

describe('receipt print document', () => {
  const sheet = '<section id="r" class="sheet receipt"><h1>Duka</h1></section>';

  it('sizes the column to the paper, 80 mm when unset, with the merchant copy on a new page', () => {
    const html = receiptPrintDocument(sheet, null, true);
    // No page size: "80mm auto" is invalid CSS; the roll chosen in the dialog is the page.
    expect(html).toContain('@page { margin: 0; }');
    expect(html).not.toContain('size:');
    expect(html).toContain('.sheet { width: 80mm; }');
    expect(html.indexOf(sheet)).toBeLessThan(html.indexOf('merchant-copy-page">'));
    expect(html).toContain(
      `<div class="merchant-copy-page"><section id="r" class="sheet receipt">${MERCHANT_COPY_BANNER}<h1>Duka</h1></section></div>`,
    );
    expect(receiptPrintDocument(sheet, 58, false)).not.toContain('MERCHANT COPY');
  });

  it.each([
    [
      'a sheet class among others',
      '<div class="x sheet">A</div>',
      `<div class="x sheet">${MERCHANT_COPY_BANNER}A</div>`,
    ],
    ['no sheet at all', '<p>A</p>', `${MERCHANT_COPY_BANNER}<p>A</p>`],
    [
      'only a look-alike class',
      '<div class="sheet-title">A</div>',
      `${MERCHANT_COPY_BANNER}<div class="sheet-title">A</div>`,
    ],
  ])('puts the banner at the top of the receipt with %s', (_label, receipt, expected) => {
    expect(withMerchantBanner(receipt)).toBe(expected);
  });
});

describe('automatic printing', () => {
  it('prints each order once, however often its completion is announced', async () => {
    const print = vi.fn(() => Promise.resolve('silent' as const));
    const autoPrint = createReceiptAutoPrinter(print);
    const { ctx } = context(ready({ autoPrintOnSale: true }));

    await autoPrint(SALE, STORE, null, ctx);
    expect(autoPrint(SALE, STORE, null, ctx)).toBeNull();
    await autoPrint({ ...SALE, orderId: 'another-order' }, STORE, null, ctx);

    expect(print).toHaveBeenCalledTimes(2);
    expect(print.mock.calls.map((call) => (call as unknown[])[0])).toEqual([
      SALE,
      { ...SALE, orderId: 'another-order' },
    ]);
  });

  it.each([
    ['automatic printing off', { autoPrintOnSale: false }],
    ['silent printing off', { enabled: false, autoPrintOnSale: true }],
  ])('does not print with %s, and prints once it is switched on', async (_label, fields) => {
    const print = vi.fn(() => Promise.resolve('silent' as const));
    const autoPrint = createReceiptAutoPrinter(print);
    expect(autoPrint(SALE, STORE, null, context(ready(fields)).ctx)).toBeNull();
    await autoPrint(SALE, STORE, null, context(ready({ autoPrintOnSale: true })).ctx);
    expect(print).toHaveBeenCalledTimes(1);
  });
});
