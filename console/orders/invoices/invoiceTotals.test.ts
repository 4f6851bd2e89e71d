import { describe, expect, it } from 'vitest';
import {
  dueDate,
  invoiceTotals,
  lineAmountCents,
  lineAmountText,
  readDecimal,
  type TotalsInput,
} from './invoiceTotals';

const NONE: TotalsInput = {
  lines: [],
  orders: [],
  discount: '',
  vatRate: '',
  taxExempt: false,
  storeCredit: 0,
  applyCredit: false,
};

const line = (quantity: string, unitPrice: string) => ({ quantity, unitPrice });

describe('readDecimal', () => {
  it.each([
    ['2', 2],
    ['2.5', 2.5],
    ['1.', 1],
    ['.5', 0.5],
    ['', 0],
    ['.', 0],
    ['1.2.3', 0],
  ])('%j reads as %d', (text, value) => {
    expect(readDecimal(text)).toBe(value);
  });
});

describe('line amounts', () => {
  it.each([
    [line('3', '33.33'), 9999],
    [line('1.5', '0.33'), 50], // 49.5 cents: the half goes to the even cent, as the backend rounds
    [line('', '500'), 0],
    [line('0', '500'), 0],
    [line('2', '1.2.3'), 0],
    [line('2', '0.004'), 0], // a rate below a cent bills nothing
  ])('%j is %d cents', (entry, cents) => {
    expect(lineAmountCents(entry)).toBe(cents);
  });

  it('shows an empty line as a dash and others in the en-KE format', () => {
    expect(lineAmountText(0)).toBe('—');
    expect(lineAmountText(125_050)).toBe('1,250.5');
  });
});

describe('invoiceTotals', () => {
  it('adds the lines in whole cents, with no drift from decimal rates', () => {
    const totals = invoiceTotals({
      ...NONE,
      lines: [line('1', '0.1'), line('1', '0.2'), line('3', '0.1')],
    });
    expect(totals.itemsSubtotal).toBe(60);
    expect(totals.totalDue).toBe(60);
  });

  it('caps the discount at the items subtotal, which leaves no VAT', () => {
    const totals = invoiceTotals({
      ...NONE,
      lines: [line('1', '1000')],
      orders: [{ total: 5000, tax: 689.66 }],
      discount: '1500',
      vatRate: '16',
    });
    expect(totals.discount).toBe(100_000);
    expect(totals.vatAmount).toBe(0);
    // The discount comes off the items only: the orders are still owed in full.
    expect(totals.totalDue).toBe(500_000);
  });

  it('charges VAT on the additional items only, after their discount', () => {
    const totals = invoiceTotals({
      ...NONE,
      lines: [line('2', '1250')],
      orders: [
        { total: 1160, tax: 160 },
        { total: 580, tax: 80 },
      ],
      discount: '500',
      vatRate: '16',
    });
    expect(totals).toMatchObject({
      itemsSubtotal: 250_000,
      ordersSubtotal: 174_000,
      ordersTax: 24_000,
      discount: 50_000,
      vatRate: 16,
      vatAmount: 32_000,
      totalDue: 174_000 + 250_000 - 50_000 + 32_000,
    });
  });

  it.each([
    ['250', 100],
    ['16', 16],
    ['7.5', 7.5],
    ['', 0],
  ])('reads a VAT rate of %j as %d %%', (typed, rate) => {
    expect(invoiceTotals({ ...NONE, lines: [line('1', '100')], vatRate: typed }).vatRate).toBe(
      rate,
    );
  });

  it('charges a tax-exempt customer no VAT whatever the typed rate', () => {
    const totals = invoiceTotals({
      ...NONE,
      lines: [line('1', '1000')],
      vatRate: '16',
      taxExempt: true,
    });
    expect(totals.vatRate).toBe(0);
    expect(totals.vatAmount).toBe(0);
    expect(totals.totalDue).toBe(100_000);
  });

  it.each([
    // credit, ticked, available, applied, total due (cents)
    [300, true, 30_000, 30_000, 86_000],
    [300, false, 30_000, 0, 116_000],
    [5000, true, 116_000, 116_000, 0],
    [0, true, 0, 0, 116_000],
  ])(
    'with %d of store credit (ticked: %s) applies no more than is owed',
    (credit, ticked, available, applied, due) => {
      const totals = invoiceTotals({
        ...NONE,
        lines: [line('1', '1000')],
        vatRate: '16',
        storeCredit: credit,
        applyCredit: ticked,
      });
      expect(totals.creditAvailable).toBe(available);
      expect(totals.creditApplied).toBe(applied);
      expect(totals.totalDue).toBe(due);
    },
  );

  it('counts unreadable order figures as nothing', () => {
    const totals = invoiceTotals({ ...NONE, orders: [{ total: Number.NaN }, {}] });
    expect(totals.ordersSubtotal).toBe(0);
    expect(totals.ordersTax).toBe(0);
  });
});

describe('dueDate', () => {
  it.each([
    ['Net 30 from 15 March', new Date(2026, 2, 15, 9, 30), 30, new Date(2026, 3, 14, 9, 30)],
    ['Net 7 across the new year', new Date(2026, 11, 28, 12), 7, new Date(2027, 0, 4, 12)],
    ['Net 14 across the end of February', new Date(2028, 1, 20), 14, new Date(2028, 2, 5)],
    ['due on receipt', new Date(2026, 5, 1, 18), 0, new Date(2026, 5, 1, 18)],
  ])('%s', (_, issued, days, due) => {
    expect(dueDate(issued, days)).toEqual(due);
  });
});
