import { describe, expect, it } from 'vitest';
import type { Invoice } from './invoiceRecord';
import {
  activityEntries,
  confirmationFor,
  invoiceActions,
  pageStatusText,
  successMessage,
  totalsLines,
  type InvoiceAction,
} from './invoicePage';

const INVOICE: Invoice = {
  _id: 'a1',
  invoice_number: 'INV-0007',
  status: 'sent',
  stored_status: 'sent',
  customer: { name: 'Achieng Otieno', email: 'achieng@example.co.ke' },
  subtotal: 1000,
  discount: 0,
  tax_rate: 0,
  tax_amount: 0,
  total: 1000,
  currency: 'KES',
  pay_url: 'http://127.0.0.1:8787/pay/abc',
};

describe('the actions by stored state', () => {
  it.each<[string, Partial<Invoice>, InvoiceAction[]]>([
    ['a draft', { stored_status: 'draft', status: 'draft' }, ['send', 'deleteDraft', 'print']],
    ['a sent one', {}, ['copyPayLink', 'resend', 'remind', 'markPaid', 'void', 'print']],
    [
      'a viewed one without a pay link',
      { stored_status: 'viewed', pay_url: '' },
      ['resend', 'remind', 'markPaid', 'void', 'print'],
    ],
    // Overdue is only displayed: what can be done follows the stored state.
    [
      'an overdue one',
      { status: 'overdue', days_overdue: 4 },
      ['copyPayLink', 'resend', 'remind', 'markPaid', 'void', 'print'],
    ],
    ['a paid one', { stored_status: 'paid', status: 'paid' }, ['print']],
    ['a void one', { stored_status: 'void', status: 'void' }, ['print']],
    ['one without a stored state', { stored_status: undefined, status: 'overdue' }, ['print']],
  ])('%s', (_name, patch, actions) => {
    expect(invoiceActions({ ...INVOICE, ...patch })).toEqual(actions);
  });
});

describe('questions and outcomes', () => {
  it.each<[InvoiceAction, string | null]>([
    [
      'markPaid',
      'Mark INV-0007 (KES 1,000) as paid? Use this when the customer paid outside Kovrin.',
    ],
    ['void', "Void invoice INV-0007? The payment link stops working and this can't be undone."],
    ['deleteDraft', "Delete draft INV-0007? This can't be undone."],
    ['send', null],
    ['resend', null],
    ['remind', null],
    ['copyPayLink', null],
  ])('%s asks %j', (action, message) => {
    expect(confirmationFor(action, INVOICE)?.message ?? null).toBe(message);
  });

  it.each<[InvoiceAction, Partial<Invoice>, string | null]>([
    ['send', {}, 'Sent to achieng@example.co.ke'],
    ['send', { customer: { name: 'Walk-in' } }, null],
    ['resend', {}, 'Re-sent.'],
    ['remind', {}, 'Reminder sent.'],
    ['markPaid', {}, 'Marked as paid.'],
    ['void', {}, 'Invoice voided.'],
    ['copyPayLink', {}, 'Payment link copied to clipboard.'],
    ['deleteDraft', {}, null],
  ])('%s done says %j', (action, patch, message) => {
    expect(successMessage(action, { ...INVOICE, ...patch })).toBe(message);
  });
});

it.each<[Partial<Invoice>, string]>([
  [{}, 'Sent'],
  [{ status: 'overdue', days_overdue: 12 }, 'Overdue · 12 days'],
  [{ status: 'paid' }, 'Paid'],
])('the top bar says %j → %s', (patch, text) => {
  expect(pageStatusText({ ...INVOICE, ...patch })).toBe(text);
});

describe('the document’s figures', () => {
  it('shows only the subtotal and the total due when nothing else applies', () => {
    expect(totalsLines(INVOICE)).toEqual([
      { label: 'Subtotal', value: 'KES 1,000' },
      { label: 'Total due', value: 'KES 1,000', total: true },
    ]);
  });

  it('shows discount, VAT with its rate and the store credit that make up the total due', () => {
    const invoice = {
      ...INVOICE,
      discount: 100,
      tax_rate: 16,
      tax_amount: 144,
      credit_applied: 200,
      total: 844,
    };
    expect(totalsLines(invoice)).toEqual([
      { label: 'Subtotal', value: 'KES 1,000' },
      { label: 'Discount', value: '−KES 100' },
      { label: 'VAT (16%)', value: 'KES 144' },
      { label: 'Store credit', value: '−KES 200' },
      { label: 'Total due', value: 'KES 844', total: true },
    ]);
  });
});

describe('the activity', () => {
  it('lists the newest first, with its note, whatever order the events came in', () => {
    const entries = activityEntries([
      { action: 'created', note: 'Amina', timestamp: '2026-03-15T08:00:00Z' },
      { action: 'marked_paid', note: '', timestamp: '2026-03-20T10:30:00Z' },
      { action: 'sent', note: 'achieng@example.co.ke', timestamp: '2026-03-15T09:15:00Z' },
      { action: 'archived_by_robot', timestamp: '2026-03-16T09:15:00Z' },
    ]);
    expect(entries.map((entry) => entry.text)).toEqual([
      'Marked as paid',
      'archived_by_robot',
      'Sent to customer — achieng@example.co.ke',
      'Invoice created — Amina',
    ]);
    expect(entries[0]?.time).toMatch(/20 Mar/);
  });

  it('puts the later of two events of the same moment first, and one without a time last', () => {
    const at = '2026-03-15T08:00:00Z';
    const entries = activityEntries([
      { action: 'created', timestamp: at },
      { action: 'viewed', timestamp: 'yesterday' },
      { action: 'sent', timestamp: at },
    ]);
    expect(entries.map((entry) => [entry.text, entry.time === '—'])).toEqual([
      ['Sent to customer', false],
      ['Invoice created', false],
      ['Viewed by customer', true],
    ]);
  });

  it('is empty without events', () => {
    expect(activityEntries(undefined)).toEqual([]);
  });
});
