import { beforeEach, describe, expect, it, vi } from 'vitest';
import { encodeReceipt } from './encodeReceipt';
import { containsRun } from './fakeShellBridge';
import type { ReceiptOptions, ReceiptOrder, ReceiptStore } from './receiptTypes';
import { buildTestPage } from './testPage';

// Command bytes written out by hand, so a wrong constant in the encoder shows up here.
const ESC = 27;
const GS = 29;
const LF = 10;
const INIT = [ESC, 64];
const LEFT = [ESC, 97, 0];
const CENTRE = [ESC, 97, 1];
const BOLD = [ESC, 69, 1];
const UNBOLD = [ESC, 69, 0];
const DOUBLE = [GS, 33, 17];
const NORMAL = [GS, 33, 0];
const CUT = [GS, 86, 66, 3];
const KICK = [ESC, 112, 0, 25, 255];

const SPACE = 32;

/** Where the run of bytes first starts, or -1. */
function indexOfRun(bytes: readonly number[], run: readonly number[]): number {
  for (let start = 0; start + run.length <= bytes.length; start += 1) {
    if (run.every((byte, offset) => bytes[start + offset] === byte)) return start;
  }
  return -1;
}

const ascii = (text: string) => Array.from(text, (character) => character.charCodeAt(0));
const line = (text: string) => [...ascii(text), LF];
const sp = (count: number) => ' '.repeat(count);
const RULE_32 = line('-'.repeat(32));
const RULE_48 = line('-'.repeat(48));

/** The QR block for an ASCII payload, with the announced length given by hand. */
function qr(moduleSize: number, pL: number, pH: number, payload: number[]): number[] {
  return [
    ...[GS, 40, 107, 4, 0, 49, 65, 50, 0],
    ...[GS, 40, 107, 3, 0, 49, 67, moduleSize],
    ...[GS, 40, 107, 3, 0, 49, 69, 49],
    ...[GS, 40, 107, pL, pH, 49, 80, 48],
    ...payload,
    ...[GS, 40, 107, 3, 0, 49, 81, 48],
  ];
}

const STORE: ReceiptStore = {
  store_name: 'Duka',
  phone: '0712 345 678',
  business_email: 'hi@duka.ke',
  tax_id: 'P051234567X',
  currency: 'KES',
};

const ORDER: ReceiptOrder = {
  _id: '65f0c0ffee00000000abc123',
  order_number: 'POS-1042',
  created_at: '2025-03-04T11:05:00.000Z',
  customer: { first_name: 'Amina', last_name: 'Otieno' },
  payment: { method: 'cash' },
  items: [{ title: 'Sugar 1kg', quantity: 2, price: 150 }],
  subtotal: 300,
  total: 300,
};

interface Sections {
  merchant: number[];
  header: number[];
  meta: number[];
  items: number[];
  totals: number[];
  total: number[];
  settlement: number[];
  qr: number[];
  footer: number[];
  end: number[];
}

// The small receipt above on 58 mm paper (32 columns), section by section.
const BASE_58: Sections = {
  merchant: [],
  header: [
    ...CENTRE,
    ...DOUBLE,
    ...BOLD,
    ...line('Duka'),
    ...UNBOLD,
    ...NORMAL,
    ...line('0712 345 678'),
    ...line('hi@duka.ke'),
    ...line('KRA PIN: P051234567X'),
    LF,
    ...LEFT,
  ],
  meta: [
    ...BOLD,
    ...line('Order' + sp(19) + 'POS-1042'),
    ...UNBOLD,
    ...line('Date' + sp(11) + '04/03/2025, 14:05'),
    ...line('Customer' + sp(12) + 'Amina Otieno'),
    ...line('Payment' + sp(21) + 'Cash'),
    ...RULE_32,
  ],
  items: [...line('Sugar 1kg'), ...line('  2 x KES 150.00' + sp(6) + 'KES 300.00'), ...RULE_32],
  totals: line('Subtotal' + sp(14) + 'KES 300.00'),
  total: [...BOLD, ...DOUBLE, ...line('TOTAL' + sp(1) + 'KES 300.00'), ...NORMAL, ...UNBOLD],
  settlement: [],
  qr: [],
  footer: [LF, ...CENTRE, ...line('Thank you!')],
  end: CUT,
};

const assemble = (s: Sections) => [
  ...INIT,
  ...s.merchant,
  ...s.header,
  ...s.meta,
  ...s.items,
  ...s.totals,
  ...s.total,
  ...s.settlement,
  ...s.qr,
  ...s.footer,
  ...s.end,
];

const metaWith = (customerLine: number[] | null, payment = line('Payment' + sp(21) + 'Cash')) => [
  ...BOLD,
  ...line('Order' + sp(19) + 'POS-1042'),
  ...UNBOLD,
  ...line('Date' + sp(11) + '04/03/2025, 14:05'),
  ...(customerLine ?? []),
  ...payment,
  ...RULE_32,
];

const LONG_URL = 'https://kra.go.ke/v/' + 'a'.repeat(280); // 300 bytes

interface Case {
  name: string;
  order?: Partial<ReceiptOrder>;
  store?: Partial<ReceiptStore>;
  options?: ReceiptOptions;
  now?: string;
  expected: Partial<Sections>;
}

const cases: Case[] = [
  { name: 'the small receipt on 58 mm paper', options: { paperWidth: 58 }, expected: {} },
  {
    name: 'a cash receipt with the drawer kick before the cut',
    options: { paperWidth: 58, openDrawer: true },
    expected: { end: [...KICK, ...CUT] },
  },
  {
    name: 'a merchant copy: banner first, never a drawer kick',
    options: { paperWidth: 58, openDrawer: true, merchantCopy: true },
    expected: {
      merchant: [
        ...CENTRE,
        ...BOLD,
        ...line('** MERCHANT COPY **'),
        ...line('keep for records'),
        ...UNBOLD,
        ...RULE_32,
      ],
    },
  },
  {
    name: 'every non-zero amount, the zero tax left out, the TOTAL label cut to fit',
    order: {
      items: [{ title: 'Sugar 1kg', quantity: 1, price: 1234.5 }],
      subtotal: 1234.5,
      discount: 50,
      shipping_cost: 100,
      tax: 0,
      service_fee: 4.5,
      total: 1289,
    },
    options: { paperWidth: 58 },
    expected: {
      items: [
        ...line('Sugar 1kg'),
        ...line('  1 x KES 1,234.50' + sp(2) + 'KES 1,234.50'),
        ...RULE_32,
      ],
      totals: [
        ...line('Subtotal' + sp(12) + 'KES 1,234.50'),
        ...line('Discount' + sp(14) + '-KES 50.00'),
        ...line('Delivery' + sp(14) + 'KES 100.00'),
        ...line('Service fee' + sp(13) + 'KES 4.50'),
      ],
      // 16 double-width columns: "KES 1,289.00" leaves room for three letters of TOTAL.
      total: [...BOLD, ...DOUBLE, ...line('TOT KES 1,289.00'), ...NORMAL, ...UNBOLD],
    },
  },
  {
    name: 'a total too wide for the line keeps every digit under its label',
    order: { subtotal: 0, total: 12345678 },
    options: { paperWidth: 58 },
    expected: {
      totals: [],
      total: [
        ...BOLD,
        ...DOUBLE,
        ...line('TOTAL'),
        ...line('KES 12,345,678.00'),
        ...NORMAL,
        ...UNBOLD,
      ],
    },
  },
  {
    name: 'a cash sale: cash handed over, change and who served, under the total',
    order: { cash_tendered: 500, change_due: 200, cashier_name: 'Grace Wanjiku' },
    options: { paperWidth: 58 },
    expected: {
      settlement: [
        ...line('Cash' + sp(18) + 'KES 500.00'),
        ...line('Change' + sp(16) + 'KES 200.00'),
        ...line('Served by' + sp(10) + 'Grace Wanjiku'),
      ],
    },
  },
  {
    name: 'exact cash prints a change of nothing; a name too long for the line cuts the label',
    order: {
      cash_tendered: 1234567.5,
      change_due: 0,
      cashier_name: '  Wanjiru Kamau-Ngugi Achieng  ',
    },
    options: { paperWidth: 58 },
    expected: {
      settlement: [
        ...line('Cash' + sp(12) + 'KES 1,234,567.50'),
        ...line('Change' + sp(18) + 'KES 0.00'),
        ...line('Serv Wanjiru Kamau-Ngugi Achieng'),
      ],
    },
  },
  {
    name: 'amounts that are not cash and a blank name print no settlement rows',
    order: {
      cash_tendered: Number.NaN,
      change_due: -20,
      cashier_name: '   ',
    },
    options: { paperWidth: 58 },
    expected: {},
  },
  {
    name: 'no items: two rules in a row and TOTAL for nothing',
    order: { items: [], subtotal: 0, total: undefined },
    options: { paperWidth: 58 },
    expected: {
      items: RULE_32,
      totals: [],
      total: [...BOLD, ...DOUBLE, ...line('TOTAL' + sp(3) + 'KES 0.00'), ...NORMAL, ...UNBOLD],
    },
  },
  {
    name: 'a 40-character title wraps at a word, a 40-character word is cut, variants follow',
    order: {
      items: [
        { title: 'Organic Maize Flour Premium Grade 2kg Pk', variant_title: 'Blue / Large' },
        { title: 'A'.repeat(40), variant_name: 'Refill', quantity: 3, price: 10 },
        { title: '' },
      ],
      subtotal: 0,
    },
    options: { paperWidth: 58 },
    expected: {
      items: [
        ...line('Organic Maize Flour Premium'),
        ...line('Grade 2kg Pk'),
        ...line('Blue / Large'),
        ...line('  1 x KES 0.00' + sp(10) + 'KES 0.00'),
        ...line('A'.repeat(32)),
        ...line('Refill'),
        ...line('  3 x KES 10.00' + sp(8) + 'KES 30.00'),
        ...line('Item'),
        ...line('  1 x KES 0.00' + sp(10) + 'KES 0.00'),
        ...RULE_32,
      ],
      totals: [],
    },
  },
  {
    name: 'a customer with only a last name prints the delivery name',
    order: {
      customer: { last_name: 'Otieno' },
      shipping_address: { full_name: 'Walk-in customer' },
    },
    options: { paperWidth: 58 },
    expected: { meta: metaWith(line('Customer' + sp(8) + 'Walk-in customer')) },
  },
  {
    name: 'no customer name and no payment method: neither line',
    order: { customer: null, payment: {} },
    options: { paperWidth: 58 },
    expected: { meta: metaWith(null, []) },
  },
  {
    name: 'without an order number the reference is the id’s last 8 characters, upper case',
    order: { order_number: undefined, customer: { first_name: 'Amina' } },
    options: { paperWidth: 58 },
    expected: {
      meta: [
        ...BOLD,
        ...line('Order' + sp(19) + '00ABC123'),
        ...UNBOLD,
        ...line('Date' + sp(11) + '04/03/2025, 14:05'),
        ...line('Customer' + sp(19) + 'Amina'),
        ...line('Payment' + sp(21) + 'Cash'),
        ...RULE_32,
      ],
    },
  },
  {
    name: 'an order without a time takes the clock’s',
    order: { created_at: undefined },
    now: '2025-12-31T20:59:00.000Z',
    options: { paperWidth: 58 },
    expected: {
      meta: [
        ...BOLD,
        ...line('Order' + sp(19) + 'POS-1042'),
        ...UNBOLD,
        ...line('Date' + sp(11) + '31/12/2025, 23:59'),
        ...line('Customer' + sp(12) + 'Amina Otieno'),
        ...line('Payment' + sp(21) + 'Cash'),
        ...RULE_32,
      ],
    },
  },
  {
    name: 'the eTIMS QR code (module 4 on 58 mm) with its CU number',
    order: { etims_qr_url: 'https://kra.go.ke/v/1', etims_cu_number: 'KRACU0100000001' },
    options: { paperWidth: 58, fallbackQrUrl: 'http://127.0.0.1:8787/r/unused' },
    expected: {
      qr: [
        LF,
        ...CENTRE,
        ...qr(4, 24, 0, ascii('https://kra.go.ke/v/1')),
        LF,
        ...line('eTIMS: KRACU0100000001'),
      ],
    },
  },
  {
    name: 'a 300-byte QR payload announces its length in two bytes',
    options: { paperWidth: 58, fallbackQrUrl: LONG_URL },
    expected: {
      qr: [LF, ...CENTRE, ...qr(4, 47, 1, ascii(LONG_URL)), LF, ...line('eTIMS: pending')],
    },
  },
  {
    name: 'a QR payload counts UTF-8 bytes, not characters',
    options: { paperWidth: 58, fallbackQrUrl: 'https://kra.go.ke/v/é' },
    expected: {
      qr: [
        LF,
        ...CENTRE,
        ...qr(4, 25, 0, [...ascii('https://kra.go.ke/v/'), 0xc3, 0xa9]),
        LF,
        ...line('eTIMS: pending'),
      ],
    },
  },
  {
    name: 'non-ASCII names go out as UTF-8, a long store name whole',
    store: {
      store_name: 'Mama Njeri’s General Store & Café',
      phone: '',
      business_email: null,
      tax_id: undefined,
    },
    order: { items: [{ title: 'Café au lait', price: 80 }], subtotal: 80, total: 80 },
    options: { paperWidth: 58 },
    expected: {
      header: [
        ...CENTRE,
        ...DOUBLE,
        ...BOLD,
        ...ascii('Mama Njeri'),
        0xe2,
        0x80,
        0x99,
        ...ascii('s General Store & Caf'),
        0xc3,
        0xa9,
        LF,
        ...UNBOLD,
        ...NORMAL,
        LF,
        ...LEFT,
      ],
      items: [
        ...ascii('Caf'),
        0xc3,
        0xa9,
        ...line(' au lait'),
        ...line('  1 x KES 80.00' + sp(8) + 'KES 80.00'),
        ...RULE_32,
      ],
      totals: line('Subtotal' + sp(15) + 'KES 80.00'),
      total: [...BOLD, ...DOUBLE, ...line('TOTAL' + sp(2) + 'KES 80.00'), ...NORMAL, ...UNBOLD],
    },
  },
  {
    name: 'a store without a name is headed "Receipt"; notes are wrapped and centred',
    store: { store_name: '' },
    order: { notes: 'M-Pesa SBK4Z7Q1XY paid by Amina Otieno for the weekly order' },
    options: { paperWidth: 58 },
    expected: {
      header: [
        ...CENTRE,
        ...DOUBLE,
        ...BOLD,
        ...line('Receipt'),
        ...UNBOLD,
        ...NORMAL,
        ...line('0712 345 678'),
        ...line('hi@duka.ke'),
        ...line('KRA PIN: P051234567X'),
        LF,
        ...LEFT,
      ],
      footer: [
        LF,
        ...CENTRE,
        ...line('Thank you!'),
        ...line('M-Pesa SBK4Z7Q1XY paid by Amina'),
        ...line('Otieno for the weekly order'),
      ],
    },
  },
];

// The same receipt on 80 mm paper (48 columns, TOTAL on 24), with the till's own link.
const FULL_80: number[] = [
  ...INIT,
  ...CENTRE,
  ...DOUBLE,
  ...BOLD,
  ...line('Duka'),
  ...UNBOLD,
  ...NORMAL,
  ...line('0712 345 678'),
  ...line('hi@duka.ke'),
  ...line('KRA PIN: P051234567X'),
  LF,
  ...LEFT,
  ...BOLD,
  ...line('Order' + sp(35) + 'POS-1042'),
  ...UNBOLD,
  ...line('Date' + sp(27) + '04/03/2025, 14:05'),
  ...line('Customer' + sp(28) + 'Amina Otieno'),
  ...line('Payment' + sp(37) + 'Cash'),
  ...RULE_48,
  ...line('Sugar 1kg'),
  ...line('  2 x KES 150.00' + sp(22) + 'KES 300.00'),
  ...RULE_48,
  ...line('Subtotal' + sp(30) + 'KES 300.00'),
  ...BOLD,
  ...DOUBLE,
  ...line('TOTAL' + sp(9) + 'KES 300.00'),
  ...NORMAL,
  ...UNBOLD,
  LF,
  ...CENTRE,
  ...qr(6, 30, 0, ascii('http://127.0.0.1:8787/r/abc')),
  LF,
  ...line('eTIMS: pending'),
  LF,
  ...CENTRE,
  ...line('Thank you!'),
  ...CUT,
];

describe('encodeReceipt', () => {
  beforeEach(() => {
    // Dates print in the till's local time; pin it to Nairobi (UTC+3, no daylight saving).
    vi.stubEnv('TZ', 'Africa/Nairobi');
  });

  it.each(cases)('$name', ({ order, store, options, now, expected }) => {
    const clock = () => new Date(now ?? '2000-01-01T00:00:00.000Z');
    const bytes = encodeReceipt({ ...ORDER, ...order }, { ...STORE, ...store }, options, clock);
    expect([...bytes]).toEqual(assemble({ ...BASE_58, ...expected }));
  });

  it('lays the receipt out on 48 columns for 80 mm paper, with a module-6 QR code', () => {
    const bytes = encodeReceipt(ORDER, STORE, {
      paperWidth: 80,
      fallbackQrUrl: 'http://127.0.0.1:8787/r/abc',
    });
    expect([...bytes]).toEqual(FULL_80);
  });

  it('treats a missing or unknown paper width as 80 mm', () => {
    const options = { fallbackQrUrl: 'http://127.0.0.1:8787/r/abc' };
    expect([...encodeReceipt(ORDER, STORE, options)]).toEqual(FULL_80);
    expect([...encodeReceipt(ORDER, STORE, { ...options, paperWidth: 76 })]).toEqual(FULL_80);
  });

  // A line under centre alignment goes out as it stands. Spaces in front of it would be
  // centred along with the text, so the printer would print it right of the middle.
  const CENTRED_LINES = [
    '0712 345 678',
    'hi@duka.ke',
    'KRA PIN: P051234567X',
    'eTIMS: KRACU0100000001',
    'Thank you!',
    'Karibu tena',
  ];
  it.each([58, 80].flatMap((paper) => CENTRED_LINES.map((text) => [paper, text] as const)))(
    'on %i mm paper sends the centred line %j without padding',
    (paper, text) => {
      const order: ReceiptOrder = {
        ...ORDER,
        etims_qr_url: 'https://kra.go.ke/v/1',
        etims_cu_number: 'KRACU0100000001',
        notes: 'Karibu tena',
      };
      const bytes = [...encodeReceipt(order, STORE, { paperWidth: paper })];
      const start = indexOfRun(bytes, line(text));
      expect(start).toBeGreaterThan(0);
      expect(bytes[start - 1]).not.toBe(SPACE);
    },
  );

  it.each([
    ['a payment with its code', { mpesa_receipt: 'SBK7XYZ123' }, '', true],
    ['a code the note already names', { mpesa_receipt: 'SBK7XYZ123' }, 'M-Pesa SBK7XYZ123', false],
    ['a payment without one', {}, '', false],
  ])('prints the M-Pesa reference of %s: %s', (_case, code, notes, printed) => {
    const order = { ...ORDER, payment: { method: 'mpesa', ...code }, notes };
    const bytes = [...encodeReceipt(order, STORE, { paperWidth: 58 })];
    expect(containsRun(bytes, line('M-Pesa ref' + sp(12) + 'SBK7XYZ123'))).toBe(printed);
  });

  it('falls back to one byte per character where there is no UTF-8 encoder', () => {
    vi.stubGlobal('TextEncoder', undefined);
    const bytes = encodeReceipt({ ...ORDER, items: [{ title: 'Café', price: 80 }] }, STORE, {
      paperWidth: 58,
    });
    expect(containsRun([...bytes], [...ascii('Caf'), 0xe9, LF])).toBe(true);
    expect([...bytes]).not.toContain(0xc3);
  });
});

describe('test page', () => {
  it('is the fixed heading and the print time, one byte per character, then a cut', () => {
    vi.stubEnv('TZ', 'Africa/Nairobi');
    const bytes = buildTestPage(() => new Date('2025-03-04T11:05:09.000Z'));
    expect([...bytes]).toEqual([
      ...INIT,
      ...CENTRE,
      ...DOUBLE,
      ...BOLD,
      ...line('Kovrin POS test'),
      ...UNBOLD,
      ...NORMAL,
      ...ascii('Printer OK - 04/03/2025, 14:05:09'),
      LF,
      LF,
      LF,
      ...CUT,
    ]);
  });
});
