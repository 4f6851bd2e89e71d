/**
 * What the invoice page shows and offers: the actions its stored state allows, their
 * questions and outcomes, the document's figures and the history, newest first.
 */
import {
  eventLabel,
  fmtMoney,
  invoiceAmount,
  statusLabel,
  type Invoice,
  type InvoiceEvent,
} from './invoiceRecord';

export type InvoiceAction =
  'send' | 'deleteDraft' | 'copyPayLink' | 'resend' | 'remind' | 'markPaid' | 'void' | 'print';

export const ACTION_LABELS: Readonly<Record<InvoiceAction, string>> = {
  send: 'Send invoice',
  deleteDraft: 'Delete draft',
  copyPayLink: 'Copy pay link',
  resend: 'Resend',
  remind: 'Remind',
  markPaid: 'Mark paid',
  void: 'Void',
  print: 'Print / Download',
};

/**
 * The actions by the stored state (never the displayed one: an overdue invoice is a sent
 * one): a draft is sent or deleted, a sent or viewed one chased, settled or voided, and
 * every invoice printed.
 */
export function invoiceActions(invoice: Invoice): InvoiceAction[] {
  switch (invoice.stored_status) {
    case 'draft':
      return ['send', 'deleteDraft', 'print'];
    case 'sent':
    case 'viewed':
      return [
        ...((invoice.pay_url ?? '') === '' ? [] : (['copyPayLink'] as const)),
        'resend',
        'remind',
        'markPaid',
        'void',
        'print',
      ];
    default:
      return ['print'];
  }
}

const numberOf = (invoice: Invoice) => invoice.invoice_number ?? '';

export interface Confirmation {
  readonly title: string;
  readonly message: string;
  readonly confirmLabel: string;
  readonly tone: 'default' | 'danger';
}

/** The question asked before the action, or null for one that runs at once. */
export function confirmationFor(action: InvoiceAction, invoice: Invoice): Confirmation | null {
  switch (action) {
    case 'markPaid':
      return {
        title: 'Mark paid',
        message: `Mark ${numberOf(invoice)} (${fmtMoney(invoice.total, invoice.currency)}) as paid? Use this when the customer paid outside Kovrin.`,
        confirmLabel: 'Mark paid',
        tone: 'default',
      };
    case 'void':
      return {
        title: 'Void invoice',
        message: `Void invoice ${numberOf(invoice)}? The payment link stops working and this can't be undone.`,
        confirmLabel: 'Void',
        tone: 'danger',
      };
    case 'deleteDraft':
      return {
        title: 'Delete draft',
        message: `Delete draft ${numberOf(invoice)}? This can't be undone.`,
        confirmLabel: 'Delete',
        tone: 'danger',
      };
    default:
      return null;
  }
}

/**
 * The "Done" message after the action succeeded, or null for none: sending an invoice
 * without an e-mail address says nothing, and deleting leaves the page.
 */
export function successMessage(action: InvoiceAction, invoice: Invoice): string | null {
  switch (action) {
    case 'send': {
      const email = invoice.customer?.email ?? '';
      return email === '' ? null : `Sent to ${email}`;
    }
    case 'resend':
      return 'Re-sent.';
    case 'remind':
      return 'Reminder sent.';
    case 'markPaid':
      return 'Marked as paid.';
    case 'void':
      return 'Invoice voided.';
    case 'copyPayLink':
      return 'Payment link copied to clipboard.';
    default:
      return null;
  }
}

export const ACTION_FAILED_TITLE = "Couldn't complete";
export const ACTION_FAILED_TEXT = 'Something went wrong. Try again.';
export const DELETE_FAILED_TITLE = "Couldn't delete";
export const DELETE_FAILED_TEXT = 'Something went wrong.';
export const LOAD_FAILED_TITLE = "Couldn't load the invoice";
export const PRINT_FAILED_TITLE = "Couldn't prepare the invoice";
export const PRINT_FAILED_TEXT = 'Try again in a moment.';

/** The top bar's status: "Overdue · 3 days" for an overdue invoice, else the label. */
export function pageStatusText(invoice: Invoice): string {
  const label = statusLabel(invoice.status);
  if (invoice.status !== 'overdue' || invoice.days_overdue === undefined) return label;
  return `${label} · ${invoice.days_overdue} days`;
}

export interface TotalsLine {
  readonly label: string;
  readonly value: string;
  readonly total?: boolean;
}

/**
 * The figures under the items: the subtotal, the discount and VAT when there are any, the
 * store credit taken off, and the total due, which is what they leave.
 */
export function totalsLines(invoice: Invoice): TotalsLine[] {
  const money = (amount: number | undefined) => fmtMoney(amount, invoice.currency);
  const lines: TotalsLine[] = [{ label: 'Subtotal', value: money(invoice.subtotal) }];
  const discount = invoice.discount ?? 0;
  if (discount > 0) lines.push({ label: 'Discount', value: `−${money(discount)}` });
  if ((invoice.tax_amount ?? 0) > 0) {
    lines.push({ label: `VAT (${invoice.tax_rate ?? 0}%)`, value: money(invoice.tax_amount) });
  }
  const credit = invoice.credit_applied ?? 0;
  if (credit > 0) lines.push({ label: 'Store credit', value: `−${money(credit)}` });
  lines.push({ label: 'Total due', value: money(invoice.total), total: true });
  return lines;
}

/** A rate or line amount in the item table: the en-KE number without the currency. */
export function tableAmount(amount: number | undefined): string {
  return invoiceAmount(amount ?? 0);
}

const EVENT_TIME = new Intl.DateTimeFormat('en-KE', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

export interface ActivityEntry {
  readonly key: string;
  readonly text: string;
  readonly time: string;
}

function eventTime(event: InvoiceEvent): number {
  const time = Date.parse(event.timestamp ?? '');
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/**
 * The history newest first. Events of the same moment keep the backend's order reversed
 * (it appends them), and one without a readable time goes last rather than on top.
 */
export function activityEntries(events: readonly InvoiceEvent[] | undefined): ActivityEntry[] {
  return (events ?? [])
    .map((event, index) => ({ event, index, time: eventTime(event) }))
    .sort((a, b) => b.time - a.time || b.index - a.index)
    .map(({ event, index, time }) => {
      const note = (event.note ?? '').trim();
      return {
        key: `${index}`,
        text: note === '' ? eventLabel(event.action) : `${eventLabel(event.action)} — ${note}`,
        time: Number.isFinite(time) ? EVENT_TIME.format(time) : '—',
      };
    });
}
