import { describe, expect, it } from 'vitest';
import {
  addTag,
  customItemLine,
  EMPTY_FORM,
  formFromDraft,
  fromCustomerRecord,
  isBusinessPin,
  mergeLines,
  offlineOrderInput,
  orderBody,
  setLineQuantity,
  type OrderForm,
  type OrderLine,
} from './createOrderForm';
import { createOrderTotals } from './createOrderTotals';
import { searchCountries } from './countryCodes';
import { completionToast } from './createOrderMessages';

const NOW = 1767312000000;

function custom(name: string, price: string, quantity = '1'): OrderLine {
  const line = customItemLine({ name, priceText: price, quantityText: quantity }, NOW);
  if (line === null) throw new Error(`custom item ${name} refused`);
  return line;
}

describe('customItemLine', () => {
  it.each([
    ['a price that is no number', 'Engraving', 'abc', '1'],
    ['a blank name', '   ', '100', '1'],
    ['a negative price', 'Engraving', '-1', '1'],
    ['no price', 'Engraving', '', '1'],
    ['a quantity of 0', 'Engraving', '100', '0'],
    ['a fractional quantity', 'Engraving', '100', '1.5'],
  ])('adds nothing for %s', (_case, name, priceText, quantityText) => {
    expect(customItemLine({ name, priceText, quantityText }, NOW)).toBeNull();
  });

  it('adds a free item with its trimmed name and a custom id', () => {
    expect(
      customItemLine({ name: ' Gift wrap ', priceText: '0', quantityText: '2' }, NOW),
    ).toMatchObject({
      product_id: `custom_${String(NOW)}`,
      variant_id: null,
      title: 'Gift wrap',
      price: 0,
      quantity: 2,
    });
  });
});

describe('line editing', () => {
  const apple = { ...custom('Apple', '10'), key: 'p1', product_id: 'p1' };

  it('merges a confirmed line of the same product and variant into its quantity', () => {
    const merged = mergeLines(
      [apple],
      [
        { ...apple, quantity: 3 },
        { ...apple, key: 'p2', product_id: 'p2' },
      ],
    );
    expect(merged.map((line) => [line.key, line.quantity])).toEqual([
      ['p1', 4],
      ['p2', 1],
    ]);
  });

  it.each([
    ['0', []],
    ['-3', []],
    ['abc', [1]],
    ['', [1]],
    ['4.6', [5]],
  ])('a typed quantity of %j leaves %j', (typed, quantities) => {
    expect(setLineQuantity([apple], 'p1', typed).map((line) => line.quantity)).toEqual(quantities);
  });

  it('adds a tag only when new and not blank', () => {
    expect(addTag(addTag(addTag(['vip'], ' vip '), '  '), ' rush ')).toEqual(['vip', 'rush']);
  });

  it.each([
    ['P051234567X', true],
    ['a123456789z', true],
    ['B051234567X', false],
    ['P05123456X', false],
    ['', false],
  ])('%j is a business PIN: %s', (pin, valid) => {
    expect(isBusinessPin(pin)).toBe(valid);
  });
});

describe('orderBody', () => {
  const form: OrderForm = {
    ...EMPTY_FORM,
    lines: [
      { ...custom('Engraving', '1000'), discOpen: true, discType: 'percent', discText: '50' },
      {
        ...custom('Frame', '500', '2'),
        key: 'p9::v1',
        product_id: 'p9',
        variant_id: 'v1',
        variant: 'Oak',
      },
    ],
    customer: { name: 'Wanjiru Kamau', email: 'wanjiru@example.test', phone: '+254712345678' },
    address: { address: 'Moi Avenue 4', city: 'Nairobi', country: '' },
    taxPin: ' p051234567x ',
    notes: 'Deliver after 5',
    tags: ['vip'],
    orderDiscount: { mode: 'percent', text: '120' },
    shipping: { kind: 'custom', text: '-200' },
  };
  const totals = createOrderTotals(form);
  const location = { id: 'loc-1', name: 'Westlands' };

  it('sends the clamped discount and shipping, the line discounts and the client id', () => {
    const body = orderBody(form, totals, location, {
      kind: 'create',
      paymentDueLater: false,
      clientUuid: 'mkq-abc',
      draftId: null,
    });
    expect(body).toEqual({
      items: [
        {
          product_id: `custom_${String(NOW)}`,
          title: 'Engraving',
          variant_name: '',
          image: '',
          price: 1000,
          quantity: 1,
          discount: 500,
          taxable: false,
          physical: true,
        },
        {
          product_id: 'p9',
          variant_id: 'v1',
          title: 'Frame',
          variant_name: 'Oak',
          image: '',
          price: 500,
          quantity: 2,
          discount: 0,
          taxable: false,
          physical: true,
        },
      ],
      customer: { name: 'Wanjiru Kamau', email: 'wanjiru@example.test', phone: '+254712345678' },
      shipping_address: { address: 'Moi Avenue 4', city: 'Nairobi', country: 'Kenya' },
      notes: 'Deliver after 5',
      tags: ['vip'],
      currency: 'KES',
      tax_id: 'P051234567X',
      discount: { type: 'percent', value: 100, amount: 2000 },
      shipping: { amount: 0 },
      location_id: 'loc-1',
      payment_due_later: false,
      client_uuid: 'mkq-abc',
    });
  });

  it('names the draft it completes, and a draft carries its status instead', () => {
    const completing = orderBody(form, totals, null, {
      kind: 'create',
      paymentDueLater: true,
      clientUuid: 'mkq-abc',
      draftId: 'draft-7',
    });
    expect(completing).toMatchObject({ payment_due_later: true, draft_id: 'draft-7' });
    expect(completing).not.toHaveProperty('location_id');

    const draft = orderBody(form, totals, null, { kind: 'draft' });
    expect(draft.status).toBe('draft');
    for (const field of ['payment_due_later', 'client_uuid', 'draft_id']) {
      expect(draft).not.toHaveProperty(field);
    }
  });

  it('names a picked customer by id online and offline, so the order is theirs', () => {
    const picked = fromCustomerRecord({
      _id: 'cus-4',
      first_name: 'Wanjiru',
      last_name: 'Kamau',
      email: 'wanjiru@example.test',
    }).customer;
    const withCustomer = { ...form, customer: picked };
    const kind = { kind: 'create', paymentDueLater: true, clientUuid: 'x', draftId: null } as const;
    expect(orderBody(withCustomer, totals, null, kind).customer).toEqual({
      _id: 'cus-4',
      name: 'Wanjiru Kamau',
      email: 'wanjiru@example.test',
      phone: '',
    });
    expect(offlineOrderInput(withCustomer, totals, null, 's', 'x').customer?.id).toBe('cus-4');
  });

  it('saves offline with the same totals and client id, custom items without a product', () => {
    const input = offlineOrderInput(form, totals, location, 'seller-1', 'mkq-abc');
    expect(input).toMatchObject({
      clientUuid: 'mkq-abc',
      sellerId: 'seller-1',
      discountAmount: 2000,
      shippingAmount: 0,
      locationId: 'loc-1',
      locationName: 'Westlands',
    });
    expect(input.items[0]).not.toHaveProperty('product_id');
    expect(input.items[0]?.discount).toBe(500);
    expect(input.items[1]).toMatchObject({ product_id: 'p9', variant_id: 'v1' });
  });
});

describe('formFromDraft', () => {
  it('maps a saved draft back onto the form', () => {
    const form = formFromDraft({
      _id: 'draft-1',
      items: [
        {
          product_id: 'p1',
          variant_id: 'v2',
          title: 'Kale',
          variant_name: 'Bunch',
          image: { url: 'http://127.0.0.1/k.png' },
          price: 50,
          quantity: 2,
          discount: 10,
        },
        { _id: 'item-9', title: 'Wrap', price: 20, image: 'http://127.0.0.1/w.png' },
      ],
      shipping_address: {
        full_name: 'Otieno',
        email: '',
        phone: '0712',
        address_line_1: 'Kenyatta Rd',
        city: 'Kisumu',
        country: 'Kenya',
      },
      billing_address: { tax_id: 'p051234567x' },
      location_id: 'loc-2',
      location_name: 'CBD',
      notes: 'Call first',
      tags: 'rush, vip,rush',
      discount: 35,
      shipping_cost: 150,
    });
    expect(
      form.lines.map((line) => [
        line.key,
        line.image,
        line.quantity,
        line.discOpen,
        line.discType,
        line.discText,
      ]),
    ).toEqual([
      ['p1::v2', 'http://127.0.0.1/k.png', 2, true, 'amount', '10'],
      ['item-9', 'http://127.0.0.1/w.png', 1, false, 'amount', ''],
    ]);
    expect(form.customer).toEqual({ name: 'Otieno', email: '', phone: '0712' });
    expect(form.address).toEqual({ address: 'Kenyatta Rd', city: 'Kisumu', country: 'Kenya' });
    expect(form.taxPin).toBe('P051234567X');
    expect(form.location).toEqual({ id: 'loc-2', name: 'CBD' });
    expect(form.tags).toEqual(['rush', 'vip']);
    // The draft's discount holds the line discounts too.
    expect(form.orderDiscount).toEqual({ mode: 'amount', text: '25' });
    expect(form.shipping).toEqual({ kind: 'custom', text: '150' });
    const totals = createOrderTotals(form);
    expect(totals.totalCents).toBe(10000 + 2000 - 3500 + 15000);
  });

  it('leaves the customer, discount and shipping off an empty draft', () => {
    const form = formFromDraft({ items: [], shipping_address: { full_name: '' }, discount: 0 });
    expect(form).toEqual({ ...EMPTY_FORM, address: { address: '', city: '', country: '' } });
  });
});

describe('searchCountries', () => {
  it.each([
    ['', 15, 'KE'],
    ['+25', 7, 'KE'],
    ['gb', 1, 'GB'],
    ['united', 3, 'GB'],
    ['zz', 0, undefined],
  ])('%j finds %i countries, first %s', (search, count, first) => {
    const found = searchCountries(search);
    expect(found).toHaveLength(count);
    expect(found[0]?.code).toBe(first);
  });
});

describe('completionToast', () => {
  it.each([
    ['paid', null, 'Order 1042 created & marked as paid'],
    ['invoice', null, 'Order 1042 created — invoice sent'],
    [
      'invoice',
      'Mailbox unreachable',
      'Order 1042 created — invoice not sent: Mailbox unreachable',
    ],
  ] as const)('%s with failure %j says %j', (completion, failure, text) => {
    expect(completionToast('1042', completion, failure)).toBe(text);
  });
});
