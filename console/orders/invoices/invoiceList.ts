/**
 * What the invoice list shows: its tabs, the request for a tab and a search, the summary
 * cards' texts, each row's texts and the empty state.
 */
import type { QueryParams } from '../../core/api/query';
import type { Tone } from '../../ui';
import { fmtDate, fmtMoney, statusLabel, type Invoice, type InvoiceSummary } from './invoiceRecord';

export const INVOICE_TABS = [
  { key: '', label: 'All' },
  { key: 'draft', label: 'Draft' },
  { key: 'outstanding', label: 'Outstanding' },
  { key: 'overdue', label: 'Overdue' },
  { key: 'paid', label: 'Paid' },
  { key: 'void', label: 'Void' },
] as const;
export type InvoiceTab = (typeof INVOICE_TABS)[number]['key'];

/** How many invoices one request lists. */
export const INVOICE_PAGE_LIMIT = 50;
/** The pause after the last keystroke before a search is sent. */
export const SEARCH_DELAY_MS = 300;

/** The tab a `status` route parameter names; anything else opens "All". */
export function tabFromParam(param: string | null | undefined): InvoiceTab {
  return INVOICE_TABS.find((tab) => tab.key !== '' && tab.key === param)?.key ?? '';
}

/** The list request: the tab's status (none for All), the trimmed search (none when empty). */
export function invoiceListQuery(tab: InvoiceTab, search: string): QueryParams {
  const q = search.trim();
  return {
    ...(tab === '' ? {} : { status: tab }),
    ...(q === '' ? {} : { q }),
    limit: INVOICE_PAGE_LIMIT,
  };
}

function countText(count: number, singular: string, plural: string): string {
  return `${count} ${count === 1 ? singular : plural}`;
}

export interface SummaryCard {
  readonly title: string;
  readonly amount: string;
  readonly caption: string;
  /** Drawn to the eye: there is money past due. */
  readonly highlighted: boolean;
}

export function summaryCards(summary: InvoiceSummary): readonly [SummaryCard, SummaryCard] {
  return [
    {
      title: 'Total outstanding',
      amount: fmtMoney(summary.outstanding_total),
      caption: countText(
        summary.outstanding_count,
        'invoice awaiting payment',
        'invoices awaiting payment',
      ),
      highlighted: false,
    },
    {
      title: 'Overdue',
      amount: fmtMoney(summary.overdue_total),
      caption: countText(summary.overdue_count, 'invoice past due', 'invoices past due'),
      highlighted: summary.overdue_count > 0,
    },
  ];
}

/** "Overdue · 3d" for an overdue invoice, else the status label. */
export function rowStatusText(invoice: Invoice): string {
  const label = statusLabel(invoice.status);
  if (invoice.status !== 'overdue' || invoice.days_overdue === undefined) return label;
  return `${label} · ${invoice.days_overdue}d`;
}

/** "1 Mar 2026 · Due 31 Mar 2026", or only the issue date for one due on receipt. */
export function rowDatesText(invoice: Invoice): string {
  const issued = fmtDate(invoice.issue_date);
  const due = invoice.due_date ?? '';
  return due === '' ? issued : `${issued} · Due ${fmtDate(due)}`;
}

export interface InvoiceRow {
  readonly id: string;
  readonly number: string;
  readonly status: string;
  readonly overdue: boolean;
  readonly customer: string;
  readonly dates: string;
  readonly total: string;
}

export function invoiceRow(invoice: Invoice): InvoiceRow {
  return {
    id: invoice._id,
    number: invoice.invoice_number ?? '—',
    status: rowStatusText(invoice),
    overdue: invoice.status === 'overdue',
    customer: invoice.customer?.name ?? '',
    dates: rowDatesText(invoice),
    total: fmtMoney(invoice.total, invoice.currency),
  };
}

export interface EmptyTexts {
  readonly title: string;
  readonly text: string;
  /** "Create your first invoice" is offered on the All tab only. */
  readonly offerCreate: boolean;
}

export function emptyTexts(tab: InvoiceTab): EmptyTexts {
  return {
    title: tab === '' ? 'No invoices yet' : `No ${tab} invoices`,
    text: 'Bill customers for products or services. They pay by M-Pesa or card through a secure link.',
    offerCreate: tab === '',
  };
}

const STATUS_TONES: Readonly<Record<string, Tone>> = {
  draft: 'neutral',
  sent: 'info',
  viewed: 'brand',
  overdue: 'danger',
  paid: 'success',
  void: 'neutral',
};

/** The badge colour of a displayed status; an unknown one reads as a draft. */
export function statusTone(status: string | undefined): Tone {
  return STATUS_TONES[status ?? ''] ?? 'neutral';
}
