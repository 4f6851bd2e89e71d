/**
 * Invoices as the backend returns them, and the labels and formats every invoice screen
 * shares. Amounts are decimal shillings (the invoice's currency), like orders.
 */
import { isRecord, type JsonObject } from '../../core/json';

export type InvoiceStatus = 'draft' | 'sent' | 'viewed' | 'overdue' | 'paid' | 'void';
/** The stored state, which decides what can be done: overdue is only ever displayed. */
export type StoredInvoiceStatus = Exclude<InvoiceStatus, 'overdue'>;

export interface InvoiceCustomer {
  readonly name?: string;
  readonly email?: string;
  readonly phone?: string;
  readonly address?: string;
  readonly kra_pin?: string;
}

export interface InvoiceItem {
  readonly description?: string;
  readonly quantity?: number;
  readonly unit_price?: number;
  readonly amount?: number;
}

export interface InvoiceEvent {
  readonly action?: string;
  readonly note?: string;
  readonly timestamp?: string;
}

export interface Invoice {
  readonly _id: string;
  readonly invoice_number?: string;
  readonly status?: string;
  readonly stored_status?: string;
  readonly days_overdue?: number;
  readonly customer?: InvoiceCustomer;
  readonly items?: readonly InvoiceItem[];
  readonly subtotal?: number;
  readonly discount?: number;
  readonly tax_rate?: number;
  readonly tax_amount?: number;
  readonly shipping_cost?: number;
  readonly total?: number;
  /** Store credit taken off the total (after VAT); `total` is what is left to pay. */
  readonly credit_applied?: number;
  readonly currency?: string;
  readonly issue_date?: string;
  readonly due_date?: string;
  readonly paid_at?: string;
  readonly pay_url?: string;
  readonly notes?: string;
  readonly terms_notes?: string;
  readonly void_reason?: string;
  readonly events?: readonly InvoiceEvent[];
}

/** A customer found by the invoice editor's picker. */
export interface InvoiceCustomerMatch {
  readonly _id: string;
  readonly name?: string;
  readonly email?: string;
  readonly phone?: string;
  readonly kra_pin?: string;
  readonly default_address?: string;
  readonly currency?: string;
  readonly tax_exempt?: boolean;
  readonly store_credit_kes?: number;
  readonly total_orders?: number;
  readonly outstanding_kes?: number;
}

/** An unpaid order of the picked customer that no invoice bills yet. */
export interface UnbilledOrder {
  readonly _id: string;
  readonly order_number?: string;
  readonly summary_line?: string;
  readonly item_count?: number;
  readonly created_at?: string;
  readonly total?: number;
  readonly tax?: number;
  readonly currency?: string;
}

export const STATUS_META: Readonly<Record<InvoiceStatus, { readonly label: string }>> = {
  draft: { label: 'Draft' },
  sent: { label: 'Sent' },
  viewed: { label: 'Viewed' },
  overdue: { label: 'Overdue' },
  paid: { label: 'Paid' },
  void: { label: 'Void' },
};

/** The display label of a status; one the console does not know reads as a draft. */
export function statusLabel(status: string | undefined): string {
  return (
    (STATUS_META as Record<string, { label: string } | undefined>)[status ?? '']?.label ?? 'Draft'
  );
}

const EVENT_LABELS: Readonly<Record<string, string>> = {
  created: 'Invoice created',
  edited: 'Draft edited',
  sent: 'Sent to customer',
  resent: 'Re-sent to customer',
  viewed: 'Viewed by customer',
  reminder_sent: 'Reminder sent',
  paid: 'Paid online',
  marked_paid: 'Marked as paid',
  voided: 'Voided',
};

/** The history label of an event; an action the console does not know shows as its word. */
export function eventLabel(action: string | undefined): string {
  return EVENT_LABELS[action ?? ''] ?? action ?? '';
}

export const PAYMENT_TERMS = [
  { key: 'due_on_receipt', label: 'Due on receipt', days: 0 },
  { key: 'net_7', label: 'Net 7', days: 7 },
  { key: 'net_14', label: 'Net 14', days: 14 },
  { key: 'net_30', label: 'Net 30', days: 30 },
] as const;
export type PaymentTermsKey = (typeof PAYMENT_TERMS)[number]['key'];

const AMOUNT = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 0,
  maximumFractionDigits: 2,
});
const DAY = new Intl.DateTimeFormat('en-KE', { day: 'numeric', month: 'short', year: 'numeric' });

/** "1,250.5": an amount in the en-KE number format with up to two decimals. */
export function invoiceAmount(amount: number): string {
  return AMOUNT.format(amount);
}

/** "KES 1,250.5": the currency code (KES by default), a blank and the amount. */
export function fmtMoney(amount: number | undefined, currency?: string): string {
  const value = amount !== undefined && Number.isFinite(amount) ? amount : 0;
  return `${currency === undefined || currency === '' ? 'KES' : currency} ${AMOUNT.format(value)}`;
}

/** "15 Mar 2026" in the en-KE locale, or "—" for a missing or unreadable date. */
export function fmtDate(iso: string | undefined): string {
  if (iso === undefined || iso === '') return '—';
  const time = Date.parse(iso);
  return Number.isNaN(time) ? '—' : DAY.format(time);
}

/** The figures above the invoice list. */
export interface InvoiceSummary {
  readonly outstanding_total: number;
  readonly outstanding_count: number;
  readonly overdue_total: number;
  readonly overdue_count: number;
}

/** One page of the invoice list as the backend answers it, checked. */
export interface InvoiceListAnswer {
  readonly invoices: readonly Invoice[];
  readonly summary: InvoiceSummary;
  /** Why rows were left out: each names the row. */
  readonly refused: readonly string[];
}

function textOf(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function numberOf(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/**
 * The fields of `source` named in `texts` and `numbers` that hold the right type: a text,
 * or a finite number. Every field of `T` so named must be optional and of that type.
 */
function pick<T extends object>(
  source: JsonObject,
  texts: readonly (keyof T & string)[],
  numbers: readonly (keyof T & string)[] = [],
): Partial<T> {
  const picked: Partial<Record<keyof T, string | number>> = {};
  for (const key of texts) {
    const value = textOf(source[key]);
    if (value !== undefined) picked[key] = value;
  }
  for (const key of numbers) {
    const value = numberOf(source[key]);
    if (value !== undefined) picked[key] = value;
  }
  return picked as Partial<T>;
}

function objects(value: unknown): JsonObject[] {
  return Array.isArray(value) ? (value as unknown[]).filter(isRecord) : [];
}

const INVOICE_TEXTS = [
  'invoice_number',
  'status',
  'stored_status',
  'currency',
  'issue_date',
  'due_date',
  'paid_at',
  'pay_url',
  'notes',
  'terms_notes',
  'void_reason',
] as const;
const INVOICE_NUMBERS = [
  'days_overdue',
  'subtotal',
  'discount',
  'tax_rate',
  'tax_amount',
  'shipping_cost',
  'total',
  'credit_applied',
] as const;

/**
 * An invoice from the backend with every field checked: a field of the wrong type is
 * left out, so the screens read what is there and never trip on what is not. Null when
 * the value is no invoice (not an object, or without an `_id`).
 */
export function parseInvoice(value: unknown): Invoice | null {
  if (!isRecord(value) || typeof value._id !== 'string' || value._id === '') return null;
  return {
    ...pick<Invoice>(value, INVOICE_TEXTS, INVOICE_NUMBERS),
    _id: value._id,
    ...(isRecord(value.customer)
      ? {
          customer: pick<InvoiceCustomer>(value.customer, [
            'name',
            'email',
            'phone',
            'address',
            'kra_pin',
          ]),
        }
      : {}),
    items: objects(value.items).map((item) =>
      pick<InvoiceItem>(item, ['description'], ['quantity', 'unit_price', 'amount']),
    ),
    events: objects(value.events).map((event) =>
      pick<InvoiceEvent>(event, ['action', 'note', 'timestamp']),
    ),
  };
}

/**
 * The list answer, or null when it is not one (no `invoices` list): a screen keeps what
 * it shows rather than emptying it on an answer it cannot read. Missing summary figures
 * count as 0.
 */
export function parseInvoiceList(value: unknown): InvoiceListAnswer | null {
  if (!isRecord(value) || !Array.isArray(value.invoices)) return null;
  const invoices: Invoice[] = [];
  const refused: string[] = [];
  (value.invoices as unknown[]).forEach((row, index) => {
    const invoice = parseInvoice(row);
    if (invoice === null)
      refused.push(`row ${index} has no _id: ${JSON.stringify(row).slice(0, 120)}`);
    else invoices.push(invoice);
  });
  const summary = isRecord(value.summary) ? value.summary : {};
  const figure = (key: keyof InvoiceSummary) => numberOf(summary[key]) ?? 0;
  return {
    invoices,
    summary: {
      outstanding_total: figure('outstanding_total'),
      outstanding_count: figure('outstanding_count'),
      overdue_total: figure('overdue_total'),
      overdue_count: figure('overdue_count'),
    },
    refused,
  };
}
