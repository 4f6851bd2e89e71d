import { describe, expect, it } from 'vitest';
import { createBlock } from './blocks';
import type { DocumentOrder } from './documentData';
import type { DocumentType } from './documentTypes';
import { renderManifest, renderOrder, renderTemplate, type RenderOptions } from './render';
import { FISCALISED, ORDER, SELLER, tableRows, textOf } from './testDocuments';

const OPTIONS: RenderOptions = {
  now: () => new Date('2026-03-02T08:00:00.000Z'),
  drawQr: (content, size) => `<svg data-content="${content}" width="${size}"></svg>`,
  receiptLink: (uuid) => `https://r.example/${uuid}`,
};

const render = (type: DocumentType, order: DocumentOrder = ORDER, settings?: unknown) =>
  renderTemplate(type, order, SELLER, settings, OPTIONS);

const PRICED_ITEMS = [
  ['Item', 'SKU', 'Qty', 'Unit price', 'Amount'],
  ['Unga 2kg Maize', 'UNG-2', '2', 'Ksh 1,500', 'Ksh 3,000'],
  ['Sugar 1kg', '—', '1', 'Ksh 500', 'Ksh 500'],
];
const UNPRICED_ITEMS = [
  ['Item', 'SKU', 'Qty'],
  ['Unga 2kg Maize', 'UNG-2', '2'],
  ['Sugar 1kg', '—', '1'],
];
const TOTALS = [
  ['Subtotal', 'Ksh 3,500'],
  ['Discount', '-Ksh 150'],
  ['Shipping', 'Ksh 250'],
  ['Total', 'Ksh 3,600'],
];
const STORE_HEADER =
  'Duka la Mama Tom Mboya St Nairobi, Kenya hello@duka.co.ke 0700000000 KRA PIN: P051234567X';

describe('full sheets of each document type', () => {
  it('prints an invoice with its header, parties, lines, totals, eTIMS block and footer in order', () => {
    const html = render('invoice');
    expect(html.startsWith('<div class="sheet doc-invoice" lang="en"')).toBe(true);
    expect(textOf(html)).toBe(
      `D ${STORE_HEADER} Invoice 1001 Date: 01 Mar 2026 pending Payment terms: Due on receipt ` +
        'Bill to Amina Otieno Moi Avenue 12 Nairobi Kenya amina@example.co.ke ' +
        'Ship to Amina Otieno Moi Avenue 12 Nairobi Kenya ' +
        'Items Item SKU Qty Unit price Amount Unga 2kg Maize UNG-2 2 Ksh 1,500 Ksh 3,000 Sugar 1kg — 1 Ksh 500 Ksh 500 ' +
        'Subtotal Ksh 3,500 Discount -Ksh 150 Shipping Ksh 250 Total Ksh 3,600 ' +
        'KRA eTIMS Fiscal Data PROVISIONAL RECEIPT - NOT A FISCAL RECEIPT ' +
        'KRA fiscalization is queued and completes automatically when this device syncs. Scan the code to retrieve the official KRA receipt once processed. ' +
        'https://r.example/3f2a1b7c-0000-4000-8000-000000000001 ' +
        'Notes Leave at the gate Thank you for your business. Questions? hello@duka.co.ke · 0700000000',
    );
    expect(html).toContain(
      '<svg data-content="https://r.example/3f2a1b7c-0000-4000-8000-000000000001" width="140">',
    );
  });

  it.each<{
    type: DocumentType;
    items: string[][];
    totals: string[][];
    present: string[];
    absent: string[];
  }>([
    {
      type: 'quotation',
      items: PRICED_ITEMS,
      totals: TOTALS,
      present: [
        'Quotation 1001 Date: 01 Mar 2026 Valid until: 15 Mar 2026 Bill to',
        'Terms This is a quotation, not a demand for payment.',
        'Questions? hello@duka.co.ke',
      ],
      absent: ['Thank you', 'pending', 'Payment terms'],
    },
    {
      type: 'packingSlip',
      items: UNPRICED_ITEMS,
      totals: [],
      present: [
        `${STORE_HEADER} Packing slip 1001`,
        'Ship to Amina Otieno Moi Avenue 12 Nairobi Kenya 0712345678 Items',
      ],
      absent: ['Bill to', 'amina@example.co.ke', 'Ksh', 'Questions?'],
    },
    {
      type: 'pickList',
      items: UNPRICED_ITEMS,
      totals: [],
      present: ['Duka la Mama KRA PIN: P051234567X Pick list 1001', 'Picked by'],
      absent: ['Tom Mboya', 'hello@duka.co.ke', 'Ship to', 'Bill to', 'Ksh'],
    },
    {
      type: 'deliveryNote',
      items: [
        ['#', 'Item', 'SKU', 'Qty'],
        ['1', 'Unga 2kg Maize', 'UNG-2', '2'],
        ['2', 'Sugar 1kg', '—', '1'],
      ],
      totals: [
        ['Total', 'Ksh 3,600'],
        // The order is not paid yet: the rider must not read it as settled.
        ['Pay via', 'M-Pesa'],
      ],
      present: [
        'Ship to Amina Otieno Moi Avenue 12 Nairobi Kenya 0712345678',
        'Condition of goods Received the above goods in good order and condition.',
        'Received by (name, signature & date) Delivered by (rider name & signature)',
      ],
      absent: ['Subtotal', 'Unit price', 'Thank you'],
    },
  ])('prints a $type with its own sections', ({ type, items, totals, present, absent }) => {
    const html = render(type);
    const text = textOf(html);
    expect(tableRows(html, 'items')).toEqual(items);
    expect(tableRows(html, 'totals')).toEqual(totals);
    for (const phrase of present) expect(text).toContain(phrase);
    for (const phrase of absent) expect(text).not.toContain(phrase);
  });

  it('leaves the logo out where the type says so and shows the first letter where there is no image', () => {
    expect(render('packingSlip')).not.toContain('class="logo');
    expect(render('invoice')).toContain('>D</div>');
    expect(
      renderTemplate('invoice', ORDER, { ...SELLER, logo: { url: '/files/logo.png' } }),
    ).toContain('src="/files/logo.png"');
    expect(
      renderTemplate(
        'invoice',
        ORDER,
        { ...SELLER, logo: { url: '/logo.png' }, banner: { url: '/banner.png' } },
        { branding: { logo_style: 'horizontal' } },
      ),
    ).toContain('src="/banner.png"');
  });

  it('puts the paper size in the sheet class', () => {
    expect(render('invoice', ORDER, { branding: { paper_size: 'letter' } })).toMatch(
      /^<div class="sheet letter doc-invoice"/,
    );
    expect(render('invoice', ORDER, { branding: { paper_size: 'receipt' } })).toMatch(
      /^<div class="sheet receipt doc-invoice"/,
    );
  });
});

describe('the receipt sheet', () => {
  it('prints a fiscalised sale: store, order, lines, totals, payment, eTIMS data and thanks', () => {
    const html = render('receipt', FISCALISED);
    expect(html.startsWith('<div class="sheet receipt doc-receipt"')).toBe(true);
    expect(textOf(html)).toBe(
      'Receipt Duka la Mama hello@duka.co.ke 0700000000 KRA PIN: P051234567X ' +
        'Order 1001 01 Mar 2026 ' +
        'Unga 2kg Maize 2× Ksh 3,000 Sugar 1kg 1× Ksh 500 ' +
        'Subtotal Ksh 3,500 Discount -Ksh 150 Shipping Ksh 250 Total Ksh 3,600 ' +
        'Paid via M-Pesa KRA eTIMS CU Serial: KRACU0100000001 Fiscalized: 01 Mar 2026 Thank you!',
    );
    // The totals' labels span every column but the amount's.
    expect(html).toContain('<th colspan="2">Total</th>');
    expect(html).toContain(
      '<svg data-content="https://etims.kra.go.ke/verify?inv=42" width="140">',
    );
  });

  it('prints the customer, SKU and line numbers when the template turns them on', () => {
    const text = textOf(
      render(
        'receipt',
        { ...ORDER, billing_address: { full_name: 'Otieno Ltd', tax_id: 'P000000001Q' } },
        {
          customer: { show_billing_address: true, show_shipping_address: true, show_phone: true },
          line_items: { show_sku: true, show_line_number: true, show_unit_price: true },
        },
      ),
    );
    expect(text).toContain(
      'Amina Otieno 0712345678 Amina Otieno Moi Avenue 12 Nairobi Kenya Otieno Ltd KRA PIN: P000000001Q Order 1001',
    );
    expect(text).toContain('1. Unga 2kg Maize UNG-2 2× Ksh 1,500 Ksh 3,000');
  });
});

describe('amounts and dates', () => {
  it.each<[string, DocumentOrder, string[][]]>([
    [
      'a zero total prints no Total row',
      { ...ORDER, subtotal: 0, discount: 0, shipping_cost: 0, total: 0 },
      [],
    ],
    [
      'a discount prints as money taken off, whatever its stored sign',
      { ...ORDER, discount: -150 },
      TOTALS,
    ],
    [
      'tax inside the prices and an M-Pesa fee print when present',
      { ...ORDER, tax: 480, service_fee: 35.5, total: 3635.5 },
      [
        ['Subtotal', 'Ksh 3,500'],
        ['Discount', '-Ksh 150'],
        ['Shipping', 'Ksh 250'],
        ['M-Pesa fee', 'Ksh 35.5'],
        ['Total', 'Ksh 3,635.5'],
        ['Tax incl.', 'Ksh 480'],
      ],
    ],
    [
      'an unknown currency code prints as the code and a whole amount',
      { ...ORDER, currency: 'KSHS', subtotal: 3500.6, discount: 0, shipping_cost: 0, total: 0 },
      [['Subtotal', 'KSHS 3501']],
    ],
  ])('%s', (_label, order, totals) => {
    expect(tableRows(render('invoice', order), 'totals')).toEqual(totals);
  });

  it('counts a quotation valid from the order date, or from today without one', () => {
    expect(textOf(render('quotation'))).toContain('Valid until: 15 Mar 2026');
    expect(textOf(render('quotation', ORDER, { quotation: { validity_days: 30 } }))).toContain(
      'Valid until: 31 Mar 2026',
    );
    expect(textOf(render('quotation', { ...ORDER, created_at: 'not a date' }))).toContain(
      'Valid until: 16 Mar 2026',
    );
  });

  it('prints an order with no items, prices or quantities without inventing amounts', () => {
    const bare = { items: [{ title: '' }, null] } as unknown as DocumentOrder;
    expect(tableRows(render('invoice', bare), 'items').slice(1)).toEqual([
      ['Item', '—', '1', 'Ksh 0', 'Ksh 0'],
    ]);
    expect(tableRows(render('invoice', { ...ORDER, items: [] }), 'items').slice(1)).toEqual([
      ['No items'],
    ]);
    expect(textOf(render('invoice', {}))).toContain('Invoice — pending');
  });
});

describe('languages', () => {
  it('prints Kiswahili labels on a Kiswahili document', () => {
    const html = render('invoice', ORDER, { branding: { language: 'sw' } });
    const text = textOf(html);
    expect(html).toContain('lang="sw"');
    expect(tableRows(html, 'items')[0]).toEqual([
      'Bidhaa',
      'SKU',
      'Idadi',
      'Bei ya kimoja',
      'Jumla',
    ]);
    expect(tableRows(html, 'totals').map((row) => row[0])).toEqual([
      'Jumla ndogo',
      'Punguzo',
      'Usafirishaji',
      'Jumla kuu',
    ]);
    for (const phrase of [
      'Ankara kwa',
      'Tuma kwa',
      'Tarehe: 01 Mar 2026',
      'Masharti ya malipo: Due on receipt',
      'Maelezo',
    ]) {
      expect(text).toContain(phrase);
    }
  });
});

describe('blocks', () => {
  const withBlocks = (blocks: unknown[]) => textOf(render('packingSlip', ORDER, { blocks }));

  it.each<[string, unknown[], string]>([
    [
      'a key/value list prints only filled rows, and only its title when none is filled',
      [
        createBlock('key_value', {
          title: 'Delivery',
          rows: [
            { key: 'Gate', value: 'B' },
            { key: '', value: '' },
          ],
        }),
        createBlock('key_value', { title: 'Empty list', rows: [{ key: ' ', value: '' }] }),
      ],
      'Delivery Gate B Empty list',
    ],
    [
      'bank details print only the filled fields',
      [createBlock('bank_details', { bank_name: 'KCB', account_number: '1234' })],
      'Bank transfer details Bank KCB Account number 1234',
    ],
    [
      'two columns, a note, a signature without a line',
      [
        createBlock('two_column', {
          left_title: 'Hours',
          left_body: '8-5',
          right_body: 'Closed Sunday',
        }),
        createBlock('note', { body: 'Fragile' }),
        createBlock('signature', { label: 'Checked', show_line: false }),
      ],
      'Hours 8-5 Closed Sunday Note Fragile Checked',
    ],
    [
      'a QR code with its caption, and none for empty content',
      [
        createBlock('qr', { content: 'https://duka.example', caption: 'Shop online' }),
        createBlock('qr', { content: '', caption: 'No code' }),
      ],
      'Shop online No code',
    ],
    [
      'blocks of a kind this console does not know print nothing',
      [{ id: 'blk_x', kind: 'marquee', title: 'Hidden' }],
      '',
    ],
  ])('%s', (_label, blocks, expected) => {
    expect(withBlocks(blocks)).toBe(
      `${STORE_HEADER} Packing slip 1001 Date: 01 Mar 2026 Ship to Amina Otieno Moi Avenue 12 Nairobi Kenya 0712345678 ` +
        `Items Item SKU Qty Unga 2kg Maize UNG-2 2 Sugar 1kg — 1 ${expected}${expected === '' ? '' : ' '}Notes Leave at the gate`,
    );
  });

  it('draws QR codes at the block size, or a labelled box when the code cannot be drawn', () => {
    const blocks = [createBlock('qr', { content: 'pay-1001', size: 'large' })];
    expect(render('invoice', ORDER, { blocks })).toContain(
      '<svg data-content="pay-1001" width="220">',
    );
    const undrawn = renderTemplate('invoice', ORDER, SELLER, { blocks }, { drawQr: () => null });
    expect(undrawn).toContain(
      'class="qr-code qr-missing" style="width: 220px; height: 220px;" title="pay-1001">QR</div>',
    );
  });

  it('sizes images and spacers within their limits', () => {
    const html = render('invoice', ORDER, {
      blocks: [
        createBlock('image', {
          url: 'https://cdn.example/map.png',
          alt: 'Map',
          width: 'small',
          align: 'left',
        }),
        createBlock('image', { url: '' }),
        createBlock('spacer', { height_px: 500 }),
      ],
    });
    expect(html).toContain(
      '<section class="block block-image align-left"><img src="https://cdn.example/map.png" alt="Map" style="width: 30%;"></section>',
    );
    expect(html.match(/block-image/g)).toHaveLength(1);
    expect(html).toContain('<div class="block block-spacer" style="height: 96px;"></div>');
  });

  it('uses the default blocks when none are stored and prints none for an empty list', () => {
    expect(textOf(render('invoice', ORDER, { header: {} }))).toContain('KRA eTIMS Fiscal Data');
    expect(textOf(render('invoice', ORDER, { blocks: [] }))).not.toContain('eTIMS');
  });

  it.each<[string, DocumentOrder, Record<string, unknown>, string]>([
    [
      'an order not yet sent to the backend',
      { ...ORDER, client_uuid: null },
      {},
      'KRA eTIMS Fiscal Data eTIMS data will appear here once the order is fiscalized.',
    ],
    [
      'a fiscalised order with every option',
      FISCALISED,
      {},
      'KRA eTIMS Fiscal Data CU Serial: KRACU0100000001 KRA Invoice #: 0100000001/42 Fiscalized: 01 Mar 2026 Verify on KRA portal',
    ],
    [
      'a fiscalised order with the options off',
      FISCALISED,
      {
        show_cu_number: false,
        show_invoice_number: false,
        show_qr: false,
        show_verify_link: false,
      },
      'KRA eTIMS Fiscal Data Fiscalized: 01 Mar 2026',
    ],
  ])('prints the eTIMS block for %s', (_label, order, options, expected) => {
    const html = render('pickList', order, { blocks: [createBlock('etims', options)] });
    const block =
      /<section class="block block-box block-etims">[\s\S]*?<\/section>/.exec(html)?.[0] ?? '';
    expect(textOf(block)).toBe(expected);
  });

  it('prints no eTIMS block on a manifest without orders', () => {
    expect(renderManifest([], SELLER, { blocks: [createBlock('etims')] })).not.toContain('eTIMS');
  });
});

describe('delivery manifest', () => {
  const stop = (fields: DocumentOrder): DocumentOrder => ({ ...ORDER, ...fields });

  it('prints one row per stop with cash to collect for unpaid cash-on-delivery orders', () => {
    const orders = [
      stop({
        payment: { method: 'Cash on delivery', status: 'pending' },
        total: 1200,
        shipping_cost: 200,
      }),
      stop({ payment: { method: 'Cash on delivery', status: 'paid' } }),
      stop({
        payment: { method: 'cash_on_delivery' },
        order_number: null,
        _id: 'aaaaaaaabbbbbbcccc123456',
        total: 800,
        shipping_cost: 0,
      }),
      stop({
        payment: { method: 'mpesa', status: 'pending' },
        customer: null,
        shipping_address: { first_name: 'Wanjiru', last_name: 'K' },
      }),
    ];
    const html = renderManifest(orders, SELLER, undefined, OPTIONS);
    expect(tableRows(html, 'manifest-stops')).toEqual([
      ['#', 'Order #', 'Customer', 'Phone', 'Address', 'Delivery fee', 'COD to collect', 'Sign'],
      [
        '1',
        '1001',
        'Amina Otieno',
        '0712345678',
        'Moi Avenue 12, Nairobi',
        'Ksh 200',
        'Ksh 1,200',
        '',
      ],
      [
        '2',
        '1001',
        'Amina Otieno',
        '0712345678',
        'Moi Avenue 12, Nairobi',
        'Ksh 250',
        'Prepaid',
        '',
      ],
      [
        '3',
        '123456',
        'Amina Otieno',
        '0712345678',
        'Moi Avenue 12, Nairobi',
        'Ksh 0',
        'Ksh 800',
        '',
      ],
      ['4', '1001', 'Wanjiru K', '—', '—', 'Ksh 250', 'Prepaid', ''],
      ['Total cash to collect', 'Ksh 700', 'Ksh 2,000', ''],
    ]);
    expect(textOf(html)).toContain(
      'Delivery manifest Dispatch date: 02 Mar 2026 Total stops: 4 Rider: Rider phone:',
    );
    expect(textOf(html)).toMatch(/Rider signature Dispatched by \(signature\)$/);
  });

  it('prints the chosen columns, the rider and a cut items summary', () => {
    const items = Array.from({ length: 8 }, (_, index) => ({
      title: `Bag of maize flour ${index}`,
      quantity: 2,
    }));
    const html = renderManifest(
      [stop({ items })],
      SELLER,
      {
        manifest: {
          show_cod_column: false,
          show_signature_column: false,
          show_items_column: true,
          rider_name: 'Otieno',
          rider_phone: '0711000000',
        },
      },
      OPTIONS,
    );
    const rows = tableRows(html, 'manifest-stops');
    expect(rows[0]).toEqual([
      '#',
      'Order #',
      'Customer',
      'Phone',
      'Address',
      'Items',
      'Delivery fee',
    ]);
    const summary = rows[1]?.[5] ?? '';
    expect(summary).toHaveLength(78);
    expect(summary).toMatch(/^2× Bag of maize flour 0, 2× Bag of maize flour 1, .*…$/);
    expect(rows[2]).toEqual(['Total delivery fees', 'Ksh 250']);
    expect(textOf(html)).toContain('Rider: Otieno Rider phone: 0711000000');
  });

  it('stacks the stops on receipt paper, in Kiswahili when asked', () => {
    const html = renderManifest(
      [stop({ payment: { method: 'COD', status: 'pending' } })],
      SELLER,
      { branding: { paper_size: 'receipt', language: 'sw' } },
      OPTIONS,
    );
    expect(html.startsWith('<div class="sheet receipt doc-deliveryManifest"')).toBe(true);
    expect(textOf(html)).toBe(
      'Delivery manifest Duka la Mama 0700000000 · hello@duka.co.ke Tarehe ya kutuma: 02 Mar 2026 · Jumla ya vituo: 1 ' +
        'Dereva: ________________ Simu ya dereva: ________________ ' +
        '1. 1001 — Amina Otieno Simu: 0712345678 Anwani: Moi Avenue 12, Nairobi Ada ya usafirishaji: Ksh 250 Pesa ya kukusanya: Ksh 3,600 Sahihi: ________________ ' +
        'Jumla ya ada za usafirishaji: Ksh 250 Jumla ya pesa taslimu: Ksh 3,600 Sahihi ya dereva Imetumwa na (sahihi)',
    );
  });

  it('renders a single order as a manifest through the template entry point', () => {
    expect(renderTemplate('deliveryManifest', ORDER, SELLER, undefined, OPTIONS)).toBe(
      renderManifest([ORDER], SELLER, undefined, OPTIONS),
    );
    expect(renderOrder('invoice', ORDER, SELLER, OPTIONS)).toBe(render('invoice'));
  });
});
