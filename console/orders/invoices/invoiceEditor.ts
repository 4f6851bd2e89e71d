/**
 * The new-invoice editor's state and rules, apart from the screen: what picking or
 * clearing a customer does, which lines are billable, the checks before saving and the
 * body sent to the backend.
 */
import { isRecord } from '../../core/json';
import { typedKraPin } from '../../customers/customerForm';
import type { InvoiceCustomerMatch, PaymentTermsKey, UnbilledOrder } from './invoiceRecord';
import {
  decimalText,
  invoiceTotals,
  rateCents,
  readDecimal,
  type InvoiceTotals,
} from './invoiceTotals';
import { fromCents } from '../../core/money';

export interface EditorLine {
  /** A random key, so that React keeps each row's inputs when another row goes. */
  readonly key: string;
  readonly description: string;
  /** Digits and "." only, as typed. */
  readonly quantity: string;
  readonly unitPrice: string;
}

export type ConsolidationMode = 'consolidate' | 'itemize';
export type SaveMode = 'draft' | 'send';

export interface BillTo {
  readonly name: string;
  readonly email: string;
  readonly phone: string;
  readonly kraPin: string;
  readonly poNumber: string;
  readonly address: string;
}

export interface EditorState {
  readonly billTo: BillTo;
  /** The customer picked from the customer list, if any. */
  readonly customer: InvoiceCustomerMatch | null;
  readonly currency: string;
  readonly taxExempt: boolean;
  /** The picked customer's store credit in shillings. */
  readonly storeCredit: number;
  readonly applyCredit: boolean;
  readonly terms: PaymentTermsKey;
  /** The picked customer's unbilled orders, once loaded. */
  readonly unbilled: readonly UnbilledOrder[];
  readonly selectedOrderIds: readonly string[];
  readonly consolidationMode: ConsolidationMode;
  readonly lines: readonly EditorLine[];
  readonly discount: string;
  readonly vatRate: string;
  readonly notes: string;
  readonly termsNotes: string;
  /** The last validation or save message, shown in the banner until dismissed. */
  readonly error: string | null;
}

export function newLine(key: string = randomKey()): EditorLine {
  return { key, description: '', quantity: '1', unitPrice: '' };
}

function randomKey(): string {
  return Math.random().toString(36).slice(2, 12);
}

const EMPTY_BILL_TO: BillTo = {
  name: '',
  email: '',
  phone: '',
  kraPin: '',
  poNumber: '',
  address: '',
};

export function initialEditorState(firstLineKey?: string): EditorState {
  return {
    billTo: EMPTY_BILL_TO,
    customer: null,
    currency: 'KES',
    taxExempt: false,
    storeCredit: 0,
    applyCredit: false,
    terms: 'due_on_receipt',
    unbilled: [],
    selectedOrderIds: [],
    consolidationMode: 'consolidate',
    lines: [newLine(firstLineKey)],
    discount: '',
    vatRate: '',
    notes: '',
    termsNotes: '',
    error: null,
  };
}

export type LineField = 'description' | 'quantity' | 'unitPrice';
export type TextSetting = 'discount' | 'vatRate' | 'notes' | 'termsNotes';

export type EditorAction =
  | { type: 'pickCustomer'; customer: InvoiceCustomerMatch }
  | { type: 'clearCustomer' }
  | { type: 'setBillTo'; field: keyof BillTo; value: string }
  | { type: 'setTerms'; terms: PaymentTermsKey }
  | { type: 'unbilledLoaded'; customerId: string; orders: readonly UnbilledOrder[] }
  | { type: 'toggleOrder'; orderId: string }
  | { type: 'selectOrder'; orderId: string }
  | { type: 'setConsolidation'; mode: ConsolidationMode }
  | { type: 'addLine'; key?: string }
  | { type: 'removeLine'; key: string }
  | { type: 'setLine'; key: string; field: LineField; value: string }
  | { type: 'setText'; field: TextSetting; value: string }
  | { type: 'setApplyCredit'; apply: boolean }
  | { type: 'showError'; error: string | null };

export function editorReducer(state: EditorState, action: EditorAction): EditorState {
  switch (action.type) {
    case 'pickCustomer': {
      const { customer } = action;
      return {
        ...state,
        customer,
        billTo: {
          ...state.billTo,
          name: customer.name ?? '',
          email: customer.email ?? '',
          phone: customer.phone ?? '',
          kraPin: typedKraPin(customer.kra_pin ?? ''),
          address: customer.default_address ?? '',
        },
        currency: nonBlank(customer.currency) ?? 'KES',
        taxExempt: customer.tax_exempt === true,
        storeCredit: finiteOrZero(customer.store_credit_kes),
        selectedOrderIds: [],
        unbilled: [],
        applyCredit: false,
        error: null,
      };
    }
    case 'clearCustomer':
      // The typed details stay: the seller may bill the same person as a new buyer.
      return {
        ...state,
        customer: null,
        currency: 'KES',
        taxExempt: false,
        storeCredit: 0,
        selectedOrderIds: [],
        unbilled: [],
        applyCredit: false,
      };
    case 'setBillTo': {
      // The name belongs to the picked customer's record while one is picked.
      if (action.field === 'name' && state.customer !== null) return state;
      const value = action.field === 'kraPin' ? typedKraPin(action.value) : action.value;
      return { ...state, billTo: { ...state.billTo, [action.field]: value } };
    }
    case 'setTerms':
      return { ...state, terms: action.terms };
    case 'unbilledLoaded':
      // An answer for a customer who is no longer picked is dropped.
      if (state.customer?._id !== action.customerId) return state;
      return { ...state, unbilled: action.orders };
    case 'toggleOrder':
      return {
        ...state,
        selectedOrderIds: state.selectedOrderIds.includes(action.orderId)
          ? state.selectedOrderIds.filter((id) => id !== action.orderId)
          : [...state.selectedOrderIds, action.orderId],
      };
    case 'selectOrder':
      return state.selectedOrderIds.includes(action.orderId)
        ? state
        : { ...state, selectedOrderIds: [...state.selectedOrderIds, action.orderId] };
    case 'setConsolidation':
      return { ...state, consolidationMode: action.mode };
    case 'addLine':
      return { ...state, lines: [...state.lines, newLine(action.key)] };
    case 'removeLine':
      // The table always keeps one line to type into.
      if (state.lines.length <= 1) return state;
      return { ...state, lines: state.lines.filter((line) => line.key !== action.key) };
    case 'setLine': {
      const value = action.field === 'description' ? action.value : decimalText(action.value);
      return {
        ...state,
        lines: state.lines.map((line) =>
          line.key === action.key ? { ...line, [action.field]: value } : line,
        ),
      };
    }
    case 'setText': {
      const numeric = action.field === 'discount' || action.field === 'vatRate';
      return { ...state, [action.field]: numeric ? decimalText(action.value) : action.value };
    }
    case 'setApplyCredit':
      return { ...state, applyCredit: action.apply };
    case 'showError':
      return { ...state, error: action.error };
  }
}

function nonBlank(text: string | undefined): string | null {
  return text !== undefined && text.trim() !== '' ? text.trim() : null;
}

function finiteOrZero(value: number | undefined): number {
  return value !== undefined && Number.isFinite(value) && value > 0 ? value : 0;
}

/** The selected orders that are among the picked customer's unbilled orders. */
export function selectedOrders(state: EditorState): UnbilledOrder[] {
  return state.unbilled.filter((order) => state.selectedOrderIds.includes(order._id));
}

/**
 * The figures of the invoice as it would be billed: a line without a description is not
 * sent, so it adds nothing here either, though its row still shows quantity × rate.
 */
export function editorTotals(state: EditorState): InvoiceTotals {
  return invoiceTotals({
    lines: state.lines.filter(isBillableLine),
    orders: selectedOrders(state),
    discount: state.discount,
    vatRate: state.vatRate,
    taxExempt: state.taxExempt,
    storeCredit: state.storeCredit,
    applyCredit: state.applyCredit,
  });
}

/**
 * A line that bills something: a description, a quantity above 0 and a rate above 0
 * (in whole cents). Only these are sent, each with the quantity the screen multiplied.
 */
export function isBillableLine(line: EditorLine): boolean {
  return (
    line.description.trim() !== '' &&
    readDecimal(line.quantity) > 0 &&
    rateCents(line.unitPrice) > 0
  );
}

const EMAIL = /^\S+@\S+\.\S+$/;

export function isEmailAddress(text: string): boolean {
  return EMAIL.test(text);
}

/** The first reason the invoice cannot be saved this way, or null when it can. */
export function validateInvoice(state: EditorState, mode: SaveMode): string | null {
  const email = state.billTo.email.trim();
  if (state.billTo.name.trim() === '') return "Enter the customer's name.";
  if (mode === 'send' && email === '') return "Enter the customer's email to send the invoice.";
  if (email !== '' && !isEmailAddress(email)) return 'Enter a valid email address.';
  if (!state.lines.some(isBillableLine) && selectedOrders(state).length === 0) {
    return 'Add at least one item or select an unbilled order to invoice.';
  }
  return null;
}

/** The body of `invoiceAPI.create` for a state that passed `validateInvoice`. */
export function createBody(state: EditorState): Record<string, unknown> {
  const totals = editorTotals(state);
  const orders = selectedOrders(state);
  const poNumber = state.billTo.poNumber.trim();
  return {
    ...(state.customer !== null ? { buyer_id: state.customer._id } : {}),
    customer: {
      name: state.billTo.name.trim(),
      email: state.billTo.email.trim(),
      phone: state.billTo.phone.trim(),
      address: state.billTo.address.trim(),
      kra_pin: state.billTo.kraPin.trim().toUpperCase(),
    },
    items: state.lines.filter(isBillableLine).map((line) => ({
      description: line.description.trim(),
      quantity: readDecimal(line.quantity),
      unit_price: fromCents(rateCents(line.unitPrice)),
    })),
    ...(orders.length > 0
      ? {
          linked_order_ids: orders.map((order) => order._id),
          consolidation_mode: state.consolidationMode,
        }
      : {}),
    discount: fromCents(totals.discount),
    tax_rate: totals.vatRate,
    terms: state.terms,
    notes: state.notes.trim(),
    terms_notes: state.termsNotes.trim(),
    ...(poNumber !== '' ? { po_number: poNumber } : {}),
    apply_store_credit: state.applyCredit && state.storeCredit > 0,
    currency: state.customer !== null ? state.currency : 'KES',
  };
}

// Backend answers, checked field by field: a field of the wrong type is left out.

function text(record: Record<string, unknown>, field: string): string | undefined {
  const value = record[field];
  return typeof value === 'string' ? value : undefined;
}

function amount(record: Record<string, unknown>, field: string): number | undefined {
  const value = record[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

function withoutUndefined<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

/** The `customers` of a customer search; entries without an id are dropped. */
export function parseCustomerMatches(data: unknown): InvoiceCustomerMatch[] {
  const list = isRecord(data) && Array.isArray(data.customers) ? (data.customers as unknown[]) : [];
  return list.flatMap((entry) => {
    if (!isRecord(entry)) return [];
    const id = text(entry, '_id');
    if (id === undefined || id === '') return [];
    return [
      withoutUndefined<InvoiceCustomerMatch>({
        _id: id,
        name: text(entry, 'name'),
        email: text(entry, 'email'),
        phone: text(entry, 'phone'),
        kra_pin: text(entry, 'kra_pin'),
        default_address: text(entry, 'default_address'),
        currency: text(entry, 'currency'),
        tax_exempt: entry.tax_exempt === true,
        store_credit_kes: amount(entry, 'store_credit_kes'),
        total_orders: amount(entry, 'total_orders'),
        outstanding_kes: amount(entry, 'outstanding_kes'),
      }),
    ];
  });
}

/** The `orders` of an unbilled-orders answer; entries without an id are dropped. */
export function parseUnbilledOrders(data: unknown): UnbilledOrder[] {
  const list = isRecord(data) && Array.isArray(data.orders) ? (data.orders as unknown[]) : [];
  return list.flatMap((entry) => {
    if (!isRecord(entry)) return [];
    const id = text(entry, '_id');
    if (id === undefined || id === '') return [];
    return [
      withoutUndefined<UnbilledOrder>({
        _id: id,
        order_number: text(entry, 'order_number'),
        summary_line: text(entry, 'summary_line'),
        item_count: amount(entry, 'item_count'),
        created_at: text(entry, 'created_at'),
        total: amount(entry, 'total'),
        tax: amount(entry, 'tax'),
        currency: text(entry, 'currency'),
      }),
    ];
  });
}

/** The new invoice's id from the create answer, or null when it names none. */
export function createdInvoiceId(data: unknown): string | null {
  if (!isRecord(data)) return null;
  const id = data._id;
  return typeof id === 'string' && id !== '' ? id : null;
}

/** "<n> item" or "<n> items". */
export function countLabel(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? '' : 's'}`;
}
