/**
 * Receipts as they come out of a printer: each case is encoded by the console and printed
 * on the real printer simulator, and what the paper shows is compared with a committed,
 * reviewed text rendering in fixtures/. The simulator also reads every QR code back from
 * its picture of the paper, reports the drawer kick, and names any byte it did not
 * understand.
 *
 * KOVRIN_UPDATE_GOLDEN=1 rewrites the fixtures; read every changed one before keeping it.
 */
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { encodeReceipt } from '../encodeReceipt';
import { saleReceiptOrder, type CompletedSale } from '../receiptPrint';
import type { ReceiptOptions, ReceiptOrder, ReceiptStore } from '../receiptTypes';
import { buildTestPage } from '../testPage';
import { goldenText } from './goldenFile';
import { printOnSimulator, type SimulatedJob } from './printerSim';

/** 12:00 in Nairobi. */
const SALE_TIME = '2026-03-01T09:00:00.000Z';
const CLOCK = () => new Date('2026-03-02T15:30:45.000Z');
const ETIMS_URL =
  'https://etims.kra.go.ke/common/link/etims/receipt/indexEtimsReceiptData?Data=P051234567X00KRACU0100000001';
const FALLBACK_URL = 'https://r.kovrin.test/3f2a1b7c-0000-4000-8000-000000000001';

/** The shop's prices include 16 % VAT. */
const VAT_INCLUDED = { enabled: true, rate: 16, name: 'VAT', prices_include: true };

const STORE: ReceiptStore = {
  store_name: 'Mama Mboga Fresh',
  phone: '0712 345 678',
  business_email: 'hello@mamamboga.co.ke',
  tax_id: 'P051234567X',
  currency: 'KES',
};

const SALE: ReceiptOrder = {
  _id: '65f0c0ffee00000000abc123',
  order_number: 'POS-1042',
  created_at: SALE_TIME,
  customer: { first_name: 'Amina', last_name: 'Otieno' },
  payment: { method: 'cash' },
  items: [
    { title: 'Sukuma wiki bunch', quantity: 2, price: 30 },
    { title: 'Unga 2kg', variant_title: 'Maize', quantity: 1, price: 210 },
  ],
  subtotal: 270,
  total: 270,
};

/** A sale as the till hands it to the print routine: paid in cash, with change given. */
const TILL_SALE: CompletedSale = {
  orderId: '65f0c0ffee00000000abc124',
  orderNumber: 'POS-1043',
  clientUuid: '',
  total: 730,
  subtotal: 730,
  discount: 0,
  lines: [
    { title: 'Unga 2kg', variant_name: 'Maize', quantity: 2, price: 210 },
    { title: 'Sukuma wiki bunch', quantity: 1, price: 30 },
    { title: 'Cooking oil 1L', quantity: 1, price: 280 },
  ],
  customer: null,
  tender: 'cash',
  tendered: 1000,
  change: 270,
  cashier: 'Grace Wanjiku',
};

/** The order the print routine makes of a till sale, at the sale's time. */
const tillOrder = (sale: CompletedSale): ReceiptOrder =>
  saleReceiptOrder(sale, STORE, null, () => SALE_TIME);

interface GoldenCase {
  /** The fixture's file name, without .txt. */
  name: string;
  paper: 58 | 80;
  bytes: () => Uint8Array;
  /** The one QR code the paper should carry, or null for none. */
  qr: string | null;
  drawer: boolean;
}

const receipt = (
  name: string,
  paper: 58 | 80,
  order: ReceiptOrder,
  expected: { qr: string | null; drawer: boolean },
  options: ReceiptOptions = {},
  store: ReceiptStore = STORE,
): GoldenCase => ({
  name,
  paper,
  bytes: () => encodeReceipt(order, store, { paperWidth: paper, ...options }, CLOCK),
  ...expected,
});

const NONE = { qr: null, drawer: false };

const CASES: GoldenCase[] = [
  receipt('no-items-80', 80, { order_number: 7, created_at: SALE_TIME }, NONE),
  receipt(
    'long-titles-58',
    58,
    {
      ...SALE,
      items: [
        // 40 characters in words: wraps at a word boundary.
        { title: 'Fresh farm tomatoes from Kirinyaga, 1 kg', quantity: 3, price: 120 },
        // One 40-character word: cut to the 32 columns.
        { title: 'Supercalifragilisticexpialidocious-extra', quantity: 1, price: 99.5 },
        { title: '   ', variant_name: 'Large size, long-life pack of twelve', price: 1500 },
      ],
      subtotal: 1959.5,
      total: 1959.5,
    },
    NONE,
    {},
    // Longer than the paper: sent whole, for the printer to wrap.
    { ...STORE, store_name: 'Mama Mboga Fresh Produce & Groceries' },
  ),
  receipt('merchant-copy-80', 80, SALE, NONE, { openDrawer: true, merchantCopy: true }),
  receipt('cash-drawer-80', 80, SALE, { qr: null, drawer: true }, { openDrawer: true }),
  // M-Pesa recorded by hand at an offline till, with the code from the customer's SMS.
  receipt(
    'mpesa-code-58',
    58,
    { ...SALE, payment: { method: 'mpesa', status: 'paid', mpesa_receipt: 'SBK7XYZ123' } },
    NONE,
  ),
  // A past sale printed again from the till: marked as a copy, and the drawer stays shut.
  receipt(
    'reprint-copy-80',
    80,
    { ...SALE, etims_cu_number: 'KRACU0100000001', etims_qr_url: ETIMS_URL },
    { qr: ETIMS_URL, drawer: false },
    { openDrawer: true, copy: true },
  ),
  // Stored text holding printer commands (ESC p kicks the drawer, GS V cuts, ESC @ resets)
  // prints as text: no kick, no cut, nothing the printer takes for a command.
  receipt(
    'control-bytes-58',
    58,
    {
      ...SALE,
      customer: { first_name: 'Amina\u001b@', last_name: 'Otieno' },
      items: [
        {
          title: 'Unga\u001bp\u0000\u0019\u00fa 2kg',
          variant_name: 'Maize\u001dV',
          quantity: 1,
          price: 210,
        },
      ],
      notes: 'Karibu\u0007\u009b tena',
      subtotal: 210,
      total: 210,
    },
    NONE,
    {},
    { ...STORE, store_name: 'Mama\u001bp\u0000 Mboga' },
  ),
  receipt(
    'non-ascii-80',
    80,
    {
      ...SALE,
      customer: { first_name: 'Wanjirū', last_name: 'Kamau-Ngugi' },
      items: [
        { title: 'Chai ya tangawizi – kikombe', quantity: 2, price: 40 },
        { title: 'Crème brûlée à la maison', quantity: 1, price: 350 },
        { title: 'Maandazi 🍩 matamu', variant_title: 'Pakiti ya sita', quantity: 1, price: 60 },
      ],
      subtotal: 490,
      total: 490,
      notes: 'Asante sana! Karibu tena.',
    },
    NONE,
  ),
  receipt(
    'etims-80',
    80,
    { ...SALE, etims_qr_url: ETIMS_URL, etims_cu_number: 'KRACU0100000001' },
    { qr: ETIMS_URL, drawer: false },
  ),
  receipt(
    'etims-58',
    58,
    { ...SALE, etims_qr_url: ETIMS_URL, etims_cu_number: 'KRACU0100000001' },
    { qr: ETIMS_URL, drawer: false },
    // The fiscal link wins over the till's own link.
    { fallbackQrUrl: FALLBACK_URL },
  ),
  receipt(
    'fallback-qr-58',
    58,
    { ...SALE, payment: { method: 'mpesa' }, notes: 'M-Pesa SBK4XYZ123' },
    { qr: FALLBACK_URL, drawer: false },
    { fallbackQrUrl: FALLBACK_URL },
  ),
  receipt(
    'all-totals-80',
    80,
    {
      ...SALE,
      subtotal: 12_500,
      discount: 1_250.5,
      shipping_cost: 300,
      tax: 1_800,
      service_fee: 25,
      total: 13_374.5,
    },
    NONE,
  ),
  receipt(
    'zero-totals-58',
    58,
    // Zero adjustments print nothing; a zero total still prints.
    {
      ...SALE,
      items: [],
      subtotal: 0,
      discount: 0,
      shipping_cost: 0,
      tax: 0,
      service_fee: 0,
      total: 0,
    },
    NONE,
  ),
  receipt(
    'customer-from-address-58',
    58,
    {
      ...SALE,
      order_number: null,
      customer: { last_name: 'Otieno' },
      shipping_address: { full_name: 'Walk-in customer' },
      items: [{ title: 'Gas cylinder 13 kg, refill', quantity: 3, price: 4_115 }],
      subtotal: 12_345,
      // Five digits leave the halved TOTAL line room for only "TO" beside the amount.
      total: 12_345,
    },
    NONE,
  ),
  receipt('cash-change-58', 58, tillOrder(TILL_SALE), NONE),
  receipt(
    'cash-change-80',
    80,
    tillOrder(TILL_SALE),
    { qr: null, drawer: true },
    { openDrawer: true },
  ),
  receipt(
    'mpesa-sale-80',
    80,
    // Cash figures left over from the cash pad do not print on an M-Pesa sale.
    tillOrder({ ...TILL_SALE, total: 741, tender: 'mpesa', mpesaReceipt: 'SBK4XYZ123' }),
    NONE,
  ),
  receipt(
    'vat-included-80',
    80,
    // Prices hold the VAT: it is named with its rate under the total, not added to it.
    { ...SALE, subtotal: 270, tax: 37.24, total: 270 },
    NONE,
    {},
    { ...STORE, tax: VAT_INCLUDED },
  ),
  receipt(
    'vat-added-58',
    58,
    // VAT on top of the prices is a line of its own that the total adds up with.
    { ...SALE, subtotal: 270, tax: 43.2, total: 313.2 },
    NONE,
    {},
    { ...STORE, tax: { ...VAT_INCLUDED, prices_include: false } },
  ),
  receipt(
    'mpesa-fee-tip-80',
    80,
    // Every charge between subtotal and total is named: delivery, the M-Pesa fee, the tip.
    {
      ...SALE,
      payment: { method: 'mpesa' },
      subtotal: 270,
      discount: 20,
      shipping_cost: 150,
      service_fee: 6,
      tip: 30,
      tax: 34.48,
      total: 436,
    },
    NONE,
    {},
    { ...STORE, tax: VAT_INCLUDED },
  ),
  receipt(
    'other-charges-58',
    58,
    // An old stored order whose total holds a shilling nothing names: it gets its line.
    {
      ...SALE,
      payment: { method: 'M-PESA' },
      items: [{ title: 'Mandazi', quantity: 5, price: 19 }],
      subtotal: 95,
      total: 96,
    },
    NONE,
  ),
  {
    name: 'test-page-80',
    paper: 80,
    bytes: () => buildTestPage(CLOCK),
    qr: null,
    drawer: false,
  },
];

// Dates print in the till's local time; pin it to Nairobi (UTC+3, no daylight saving).
beforeEach(() => {
  vi.stubEnv('TZ', 'Africa/Nairobi');
});

describe('receipts printed on the printer simulator', { timeout: 30_000 }, () => {
  it.each(CASES)('$name', async ({ name, paper, bytes, qr, drawer }) => {
    const job: SimulatedJob = await printOnSimulator(bytes(), paper);

    expect(job.complaints).toEqual([]);
    expect(job.text).toBe(await goldenText(name, job.text));
    expect(job.qrDecoded).toEqual(qr === null ? [] : [qr]);
    // Smaller modules on 58 mm paper keep a long fiscal link inside the printable width.
    expect(job.qrModuleSizes).toEqual(qr === null ? [] : [paper === 58 ? 4 : 6]);
    expect(job.drawerKicked).toBe(drawer);
    expect(job.cuts).toHaveLength(1);
  });
});
