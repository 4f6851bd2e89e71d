import { describe, expect, it } from 'vitest';
import {
  emptyTexts,
  invoiceListQuery,
  invoiceRow,
  summaryCards,
  tabFromParam,
} from './invoiceList';
import { parseInvoiceList, type Invoice } from './invoiceRecord';

describe('the summary cards', () => {
  it.each<[number, number, string, string, boolean]>([
    [1, 0, '1 invoice awaiting payment', '0 invoices past due', false],
    [3, 1, '3 invoices awaiting payment', '1 invoice past due', true],
    [0, 0, '0 invoices awaiting payment', '0 invoices past due', false],
  ])('%i outstanding, %i overdue', (outstanding, overdue, first, second, highlighted) => {
    const [total, late] = summaryCards({
      outstanding_total: 12500.5,
      outstanding_count: outstanding,
      overdue_total: 2000,
      overdue_count: overdue,
    });
    expect(total).toMatchObject({
      title: 'Total outstanding',
      amount: 'KES 12,500.5',
      caption: first,
    });
    expect(late).toMatchObject({
      title: 'Overdue',
      amount: 'KES 2,000',
      caption: second,
      highlighted,
    });
  });
});

describe('the list request', () => {
  it.each<[string | null, string]>([
    ['overdue', 'overdue'],
    ['outstanding', 'outstanding'],
    ['', ''],
    [null, ''],
    ['all', ''],
    ['overdue; drop', ''],
  ])('the status parameter %j opens the tab %j', (param, tab) => {
    expect(tabFromParam(param)).toBe(tab);
  });

  it('omits the status for All and an empty search', () => {
    expect(invoiceListQuery('', '   ')).toEqual({ limit: 50 });
    expect(invoiceListQuery('paid', ' INV-0003 ')).toEqual({
      status: 'paid',
      q: 'INV-0003',
      limit: 50,
    });
  });
});

describe('a row', () => {
  const base: Invoice = {
    _id: 'a1',
    invoice_number: 'INV-0001',
    status: 'sent',
    customer: { name: 'Achieng Otieno' },
    issue_date: '2026-03-15T08:00:00Z',
    total: 1250.5,
    currency: 'KES',
  };

  it.each<[string, Partial<Invoice>, string, string]>([
    ['due on receipt', {}, 'Sent', '15 Mar 2026'],
    [
      'with a due date',
      { due_date: '2026-04-14T08:00:00Z' },
      'Sent',
      '15 Mar 2026 · Due 14 Apr 2026',
    ],
    [
      'overdue',
      { status: 'overdue', days_overdue: 3, due_date: '2026-04-14T08:00:00Z' },
      'Overdue · 3d',
      '15 Mar 2026 · Due 14 Apr 2026',
    ],
    ['of a status the console does not know', { status: 'archived' }, 'Draft', '15 Mar 2026'],
  ])('%s', (_name, patch, status, dates) => {
    expect(invoiceRow({ ...base, ...patch })).toMatchObject({
      number: 'INV-0001',
      customer: 'Achieng Otieno',
      status,
      dates,
      total: 'KES 1,250.5',
    });
  });

  it('totals in the invoice’s own currency', () => {
    expect(invoiceRow({ ...base, currency: 'USD', total: 40 }).total).toBe('USD 40');
  });
});

it.each<['' | 'draft' | 'overdue', string, boolean]>([
  ['', 'No invoices yet', true],
  ['draft', 'No draft invoices', false],
  ['overdue', 'No overdue invoices', false],
])('the empty %j tab says %j', (tab, title, offerCreate) => {
  expect(emptyTexts(tab)).toMatchObject({ title, offerCreate });
});

describe('reading the list answer', () => {
  it('keeps the invoices it can read, names the rows it cannot, and checks every field', () => {
    const answer = parseInvoiceList({
      invoices: [
        {
          _id: 'a1',
          invoice_number: 'INV-0001',
          total: '1000',
          customer: { name: 7, email: 'a@b.co' },
        },
        { invoice_number: 'INV-0002' },
        'junk',
      ],
      summary: { outstanding_total: 1000, outstanding_count: 'two' },
    });
    expect(answer?.invoices).toEqual([
      {
        _id: 'a1',
        invoice_number: 'INV-0001',
        items: [],
        events: [],
        customer: { email: 'a@b.co' },
      },
    ]);
    expect(answer?.refused).toHaveLength(2);
    expect(answer?.refused[0]).toContain('INV-0002');
    expect(answer?.summary).toEqual({
      outstanding_total: 1000,
      outstanding_count: 0,
      overdue_total: 0,
      overdue_count: 0,
    });
  });

  it.each([[null], [{ invoices: 'none' }], [[]]])('%j is no list answer', (value) => {
    expect(parseInvoiceList(value)).toBeNull();
  });
});
