import { describe, expect, it } from 'vitest';
import { toCents } from '../../core/money';
import {
  createBody,
  editorReducer,
  editorTotals,
  initialEditorState,
  isBillableLine,
  parseCustomerMatches,
  parseUnbilledOrders,
  validateInvoice,
  type EditorAction,
  type EditorLine,
  type EditorState,
} from './invoiceEditor';
import type { InvoiceCustomerMatch, UnbilledOrder } from './invoiceRecord';

const AMINA: InvoiceCustomerMatch = {
  _id: 'c1',
  name: 'Amina Odhiambo',
  email: 'amina@example.com',
  phone: '+254 712 345 678',
  kra_pin: 'a123456789z',
  default_address: 'Moi Avenue, Nairobi',
  currency: 'USD',
  tax_exempt: true,
  store_credit_kes: 250,
};

const ORDERS: UnbilledOrder[] = [
  { _id: 'o1', order_number: '#1001', total: 1160, tax: 160 },
  { _id: 'o2', order_number: '#1002', total: 580, tax: 80 },
];

function run(...actions: EditorAction[]): EditorState {
  return actions.reduce(editorReducer, initialEditorState('l1'));
}

function withLines(state: EditorState, lines: Omit<EditorLine, 'key'>[]): EditorState {
  return { ...state, lines: lines.map((line, index) => ({ key: `k${index}`, ...line })) };
}

const named = (name = 'Wanjiru Traders'): EditorAction => ({
  type: 'setBillTo',
  field: 'name',
  value: name,
});

describe('the lines an invoice bills', () => {
  const lines = [
    { description: 'Design work', quantity: '2.5', unitPrice: '1200' },
    { description: 'Call-out fee', quantity: '', unitPrice: '500' },
    { description: 'Site visit', quantity: '0', unitPrice: '800' },
    { description: '   ', quantity: '1', unitPrice: '300' },
    { description: 'Free sample', quantity: '3', unitPrice: '' },
    { description: 'Rounding', quantity: '1', unitPrice: '0.004' },
    { description: 'Broken', quantity: '1.2.3', unitPrice: '50' },
    { description: '  Delivery ', quantity: '1', unitPrice: '350.5' },
  ];

  it('sends only lines with a description, a quantity above 0 and a rate above 0', () => {
    const state = withLines(run(named()), lines);
    expect(createBody(state).items).toEqual([
      { description: 'Design work', quantity: 2.5, unit_price: 1200 },
      { description: 'Delivery', quantity: 1, unit_price: 350.5 },
    ]);
  });

  it('bills exactly what the screen totalled: no line the screen showed as 0 adds anything', () => {
    const state = withLines(run(named()), lines);
    const sent = createBody(state).items as { quantity: number; unit_price: number }[];
    const billed = sent.reduce((sum, item) => sum + toCents(item.quantity * item.unit_price), 0);
    expect(billed).toBe(editorTotals(state).itemsSubtotal);
  });

  it.each([
    [{ description: 'Consulting', quantity: '1', unitPrice: '100' }, true],
    [{ description: 'Consulting', quantity: '0.5', unitPrice: '100' }, true],
    [{ description: 'Consulting', quantity: '', unitPrice: '100' }, false],
    [{ description: 'Consulting', quantity: '1', unitPrice: '0' }, false],
    [{ description: '', quantity: '1', unitPrice: '100' }, false],
  ])('%j billable: %s', (entry, billable) => {
    expect(isBillableLine({ key: 'x', ...entry })).toBe(billable);
  });
});

describe('validateInvoice', () => {
  const item = { description: 'Consulting', quantity: '1', unitPrice: '100' };
  const emptyItem = { description: 'Consulting', quantity: '0', unitPrice: '100' };
  const email = (value: string): EditorAction => ({ type: 'setBillTo', field: 'email', value });

  it.each<[string, EditorState, 'draft' | 'send', string | null]>([
    ['no name', withLines(run(email('bad')), [item]), 'send', "Enter the customer's name."],
    [
      'sending without e-mail',
      withLines(run(named()), []),
      'send',
      "Enter the customer's email to send the invoice.",
    ],
    ['a draft without e-mail', withLines(run(named()), [item]), 'draft', null],
    [
      'an e-mail without a dot after the at sign',
      withLines(run(named(), email('amina@example')), [item]),
      'draft',
      'Enter a valid email address.',
    ],
    [
      'an e-mail with a blank',
      withLines(run(named(), email('amina @example.com')), [item]),
      'send',
      'Enter a valid email address.',
    ],
    [
      'only a line with quantity 0',
      withLines(run(named(), email(' amina@example.com ')), [emptyItem]),
      'send',
      'Add at least one item or select an unbilled order to invoice.',
    ],
    ['a valid invoice', withLines(run(named(), email('amina@example.com')), [item]), 'send', null],
  ])('%s', (_, state, mode, message) => {
    expect(validateInvoice(state, mode)).toBe(message);
  });

  it('accepts selected orders without any line', () => {
    const state = run(
      { type: 'pickCustomer', customer: AMINA },
      { type: 'unbilledLoaded', customerId: 'c1', orders: ORDERS },
      { type: 'toggleOrder', orderId: 'o2' },
    );
    expect(validateInvoice(state, 'send')).toBeNull();
    expect(createBody(state)).toMatchObject({
      items: [],
      linked_order_ids: ['o2'],
      consolidation_mode: 'consolidate',
    });
  });
});

describe('picking and clearing a customer', () => {
  const picked = run(
    named('Typed Name'),
    { type: 'toggleOrder', orderId: 'stale' },
    { type: 'setApplyCredit', apply: true },
    { type: 'showError', error: "Enter the customer's name." },
    { type: 'pickCustomer', customer: AMINA },
  );

  it('fills the bill-to details and starts the customer afresh', () => {
    expect(picked.billTo).toEqual({
      name: 'Amina Odhiambo',
      email: 'amina@example.com',
      phone: '+254 712 345 678',
      kraPin: 'A123456789Z',
      poNumber: '',
      address: 'Moi Avenue, Nairobi',
    });
    expect(picked).toMatchObject({
      currency: 'USD',
      taxExempt: true,
      storeCredit: 250,
      selectedOrderIds: [],
      unbilled: [],
      applyCredit: false,
      error: null,
    });
  });

  it("keeps the picked customer's name while they are picked", () => {
    expect(editorReducer(picked, named('Someone else')).billTo.name).toBe('Amina Odhiambo');
  });

  it('clears the customer but keeps what was typed', () => {
    const loaded = [
      { type: 'unbilledLoaded', customerId: 'c1', orders: ORDERS },
      { type: 'toggleOrder', orderId: 'o1' },
      { type: 'setApplyCredit', apply: true },
      { type: 'clearCustomer' },
    ] as const;
    const cleared = loaded.reduce(editorReducer, picked);
    expect(cleared).toMatchObject({
      customer: null,
      currency: 'KES',
      taxExempt: false,
      storeCredit: 0,
      selectedOrderIds: [],
      unbilled: [],
      applyCredit: false,
    });
    expect(cleared.billTo.email).toBe('amina@example.com');
    expect(editorReducer(cleared, named('Amina O.')).billTo.name).toBe('Amina O.');
  });

  it('drops unbilled orders that arrive for a customer no longer picked', () => {
    const other = editorReducer(picked, {
      type: 'pickCustomer',
      customer: { _id: 'c2', name: 'B' },
    });
    expect(
      editorReducer(other, { type: 'unbilledLoaded', customerId: 'c1', orders: ORDERS }).unbilled,
    ).toEqual([]);
  });
});

describe('createBody', () => {
  const base = run(
    { type: 'pickCustomer', customer: AMINA },
    { type: 'unbilledLoaded', customerId: 'c1', orders: ORDERS },
    { type: 'toggleOrder', orderId: 'o1' },
    { type: 'selectOrder', orderId: 'not-unbilled' },
    { type: 'setConsolidation', mode: 'itemize' },
    { type: 'setLine', key: 'l1', field: 'description', value: ' Installation ' },
    { type: 'setLine', key: 'l1', field: 'unitPrice', value: 'KES 2,000' },
    { type: 'setText', field: 'discount', value: '5000' },
    { type: 'setText', field: 'vatRate', value: '16' },
    { type: 'setApplyCredit', apply: true },
    { type: 'setTerms', terms: 'net_14' },
    { type: 'setBillTo', field: 'poNumber', value: ' PO-77 ' },
    { type: 'setBillTo', field: 'kraPin', value: 'a123456789z' },
    { type: 'setText', field: 'notes', value: '  Asante! ' },
  );

  it('carries the customer, the selected unbilled orders and the figures as billed', () => {
    expect(createBody(base)).toEqual({
      buyer_id: 'c1',
      customer: {
        name: 'Amina Odhiambo',
        email: 'amina@example.com',
        phone: '+254 712 345 678',
        address: 'Moi Avenue, Nairobi',
        kra_pin: 'A123456789Z',
      },
      items: [{ description: 'Installation', quantity: 1, unit_price: 2000 }],
      linked_order_ids: ['o1'],
      consolidation_mode: 'itemize',
      discount: 2000, // capped at the items
      tax_rate: 0, // the customer is tax exempt
      terms: 'net_14',
      notes: 'Asante!',
      terms_notes: '',
      po_number: 'PO-77',
      apply_store_credit: true,
      currency: 'USD',
    });
  });

  it('leaves out the buyer, orders and PO number when there are none, and bills in KES', () => {
    const typed = withLines(run(named()), [
      { description: 'Consulting', quantity: '1', unitPrice: '100' },
    ]);
    const body = createBody({ ...typed, applyCredit: true });
    for (const field of ['buyer_id', 'linked_order_ids', 'consolidation_mode', 'po_number']) {
      expect(body).not.toHaveProperty(field);
    }
    expect(body).toMatchObject({ apply_store_credit: false, currency: 'KES', tax_rate: 0 });
  });
});

describe('lines', () => {
  it('keeps the last line and digits-only numbers', () => {
    const state = run(
      { type: 'removeLine', key: 'l1' },
      { type: 'setLine', key: 'l1', field: 'quantity', value: '2 pcs' },
      { type: 'addLine', key: 'l2' },
      { type: 'removeLine', key: 'l1' },
    );
    expect(state.lines).toEqual([{ key: 'l2', description: '', quantity: '1', unitPrice: '' }]);
    expect(
      run({ type: 'setLine', key: 'l1', field: 'quantity', value: '2 pcs' }).lines[0],
    ).toMatchObject({ quantity: '2' });
  });
});

describe('backend answers', () => {
  it('keeps customers with an id and only fields of the right type', () => {
    expect(
      parseCustomerMatches({
        customers: [
          { _id: 'c1', name: 'Amina', tax_exempt: 'yes', store_credit_kes: '250', total_orders: 3 },
          { name: 'No id' },
          'junk',
        ],
      }),
    ).toEqual([{ _id: 'c1', name: 'Amina', tax_exempt: false, total_orders: 3 }]);
    expect(parseCustomerMatches({ error: 'nope' })).toEqual([]);
  });

  it('keeps unbilled orders with an id', () => {
    expect(
      parseUnbilledOrders({ orders: [{ _id: 'o1', total: 1160, tax: null }, { total: 5 }] }),
    ).toEqual([{ _id: 'o1', total: 1160 }]);
  });
});
