import { ArrowLeft, Plus, Trash2, UserRound, X } from 'lucide-react';
import { useEffect, useReducer, useRef, useState, type ReactNode } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import {
  Badge,
  Button,
  Card,
  Checkbox,
  Chip,
  IconButton,
  PageHeader,
  ScreenPage,
  Spinner,
  TextField,
  toast,
} from '../../ui';
import { apiErrorText, invoiceAPI } from '../../core/api';
import { fromCents } from '../../core/money';
import { useSeller } from '../../core/session/authStore';
import { InvoiceEditorCustomerPicker } from './InvoiceEditorCustomerPicker';
import {
  countLabel,
  createBody,
  createdInvoiceId,
  editorReducer,
  editorTotals,
  initialEditorState,
  parseCustomerMatches,
  parseUnbilledOrders,
  validateInvoice,
  type BillTo,
  type ConsolidationMode,
  type EditorAction,
  type EditorLine,
  type EditorState,
  type LineField,
  type SaveMode,
} from './invoiceEditor';
import { PAYMENT_TERMS, fmtDate, fmtMoney, type UnbilledOrder } from './invoiceRecord';
import { dueDate, lineAmountCents, lineAmountText, type InvoiceTotals } from './invoiceTotals';
import './InvoiceEditorScreen.css';

type Dispatch = (action: EditorAction) => void;

const CONSOLIDATION_CHOICES: readonly (readonly [ConsolidationMode, string])[] = [
  ['consolidate', 'Consolidate'],
  ['itemize', 'Itemize'],
];

const LIST_PATH = '/tools/invoices';

/** The new-invoice editor: whom to bill, for which orders and lines, and on what terms. */
export function InvoiceEditorScreen() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const [state, dispatch] = useReducer(editorReducer, undefined, () => initialEditorState());
  const [pickerOpen, setPickerOpen] = useState(false);
  const [saving, setSaving] = useState<SaveMode | null>(null);
  // A second press before the buttons show as busy must not create a second invoice.
  const savingNow = useRef(false);
  const [today] = useState(() => new Date());
  const unbilled = useUnbilledOrders(state.customer?._id ?? null, dispatch);
  usePrefill(params.get('prefill_buyer'), params.get('prefill_order'), dispatch);

  const totals = editorTotals(state);

  const save = async (mode: SaveMode) => {
    if (savingNow.current) return;
    const problem = validateInvoice(state, mode);
    if (problem !== null) {
      dispatch({ type: 'showError', error: problem });
      return;
    }
    dispatch({ type: 'showError', error: null });
    savingNow.current = true;
    setSaving(mode);
    let id: string | null;
    try {
      id = createdInvoiceId((await invoiceAPI.create(createBody(state))).data);
    } catch (error) {
      savingNow.current = false;
      setSaving(null);
      dispatch({
        type: 'showError',
        error: apiErrorText(error, 'Could not save the invoice. Try again.'),
      });
      return;
    }
    if (id !== null && mode === 'send') {
      try {
        await invoiceAPI.send(id);
      } catch (error) {
        // The invoice exists as a draft: its page can send it again.
        toast({
          title: 'Saved as draft',
          description: apiErrorText(
            error,
            "The invoice was saved but couldn't be sent. Open it to retry.",
          ),
          tone: 'warning',
        });
      }
    }
    void navigate(id === null ? LIST_PATH : `${LIST_PATH}/${id}`, { replace: true });
  };

  return (
    <ScreenPage width="form" className="invoice-editor">
      <PageHeader
        title="New invoice"
        back={
          <Button
            variant="ghost"
            size="sm"
            icon={<ArrowLeft />}
            onClick={() => void navigate(LIST_PATH)}
          >
            Invoices
          </Button>
        }
        actions={
          <>
            <Button
              loading={saving === 'draft'}
              disabled={saving === 'send'}
              onClick={() => void save('draft')}
            >
              Save draft
            </Button>
            <Button
              variant="primary"
              loading={saving === 'send'}
              disabled={saving === 'draft'}
              onClick={() => void save('send')}
            >
              Save &amp; send
            </Button>
          </>
        }
      />
      {state.error !== null && (
        <div className="invoice-editor__banner" role="alert">
          <span>{state.error}</span>
          <IconButton
            aria-label="Dismiss"
            icon={<X />}
            size="sm"
            onClick={() => {
              dispatch({ type: 'showError', error: null });
            }}
          />
        </div>
      )}
      <Card className="invoice-editor__document">
        <DocumentHead state={state} today={today} dispatch={dispatch} />
        <BillToSection
          state={state}
          dispatch={dispatch}
          onPick={() => {
            setPickerOpen(true);
          }}
        />
        {state.customer !== null && (
          <UnbilledSection state={state} status={unbilled} dispatch={dispatch} />
        )}
        <LineTable lines={state.lines} dispatch={dispatch} />
        <div className="invoice-editor__foot">
          <div className="invoice-editor__notes">
            <NotesField
              label="NOTES"
              placeholder="Thank you for your business…"
              value={state.notes}
              onChange={(value) => {
                dispatch({ type: 'setText', field: 'notes', value });
              }}
            />
            <NotesField
              label="TERMS & CONDITIONS"
              placeholder="Payment instructions, late fees, delivery terms…"
              value={state.termsNotes}
              onChange={(value) => {
                dispatch({ type: 'setText', field: 'termsNotes', value });
              }}
            />
          </div>
          <TotalsRows state={state} totals={totals} dispatch={dispatch} />
        </div>
      </Card>
      <InvoiceEditorCustomerPicker
        open={pickerOpen}
        onOpenChange={setPickerOpen}
        onPick={(customer) => {
          dispatch({ type: 'pickCustomer', customer });
          setPickerOpen(false);
        }}
      />
    </ScreenPage>
  );
}

type UnbilledStatus = 'loading' | 'ready' | 'failed';

/** Loads the picked customer's unbilled orders whenever the pick changes. */
function useUnbilledOrders(customerId: string | null, dispatch: Dispatch): UnbilledStatus {
  const [loaded, setLoaded] = useState<{ id: string; status: UnbilledStatus } | null>(null);
  useEffect(() => {
    if (customerId === null) return;
    let current = true;
    invoiceAPI.unbilledOrders(customerId).then(
      (answer) => {
        if (!current) return;
        dispatch({ type: 'unbilledLoaded', customerId, orders: parseUnbilledOrders(answer.data) });
        setLoaded({ id: customerId, status: 'ready' });
      },
      () => {
        if (current) setLoaded({ id: customerId, status: 'failed' });
      },
    );
    return () => {
      current = false;
    };
  }, [customerId, dispatch]);
  return loaded?.id === customerId ? loaded.status : 'loading';
}

/**
 * Fills the editor once from the route: the customer named by `prefill_buyer` (when the
 * store has them) and then the order named by `prefill_order`. Failures
 * leave the editor empty, as if opened plainly.
 */
function usePrefill(buyerId: string | null, orderId: string | null, dispatch: Dispatch) {
  const done = useRef(false);
  useEffect(() => {
    if (done.current) return;
    done.current = true;
    const selectOrder = () => {
      if (orderId !== null && orderId !== '') dispatch({ type: 'selectOrder', orderId });
    };
    if (buyerId === null || buyerId === '') {
      selectOrder();
      return;
    }
    invoiceAPI.findCustomer(buyerId).then(
      (answer) => {
        const customer = parseCustomerMatches(answer.data).find((match) => match._id === buyerId);
        // Picking clears the selection, so the order is selected after the pick.
        if (customer !== undefined) dispatch({ type: 'pickCustomer', customer });
        selectOrder();
      },
      () => {
        selectOrder();
      },
    );
  }, [buyerId, orderId, dispatch]);
}

function DocumentHead({
  state,
  today,
  dispatch,
}: {
  state: EditorState;
  today: Date;
  dispatch: Dispatch;
}) {
  const seller = useSeller();
  const storeName = textOf(seller?.store_name) ?? 'Your store';
  const storeEmail = textOf(seller?.business_email) ?? textOf(seller?.email);
  const taxId = textOf(seller?.tax_id);
  const days = PAYMENT_TERMS.find((term) => term.key === state.terms)?.days ?? 0;
  return (
    <div className="invoice-editor__head">
      <div className="invoice-editor__store">
        <p className="invoice-editor__store-name">{storeName}</p>
        {storeEmail !== null && <p>{storeEmail}</p>}
        {taxId !== null && <p>PIN: {taxId}</p>}
      </div>
      <div className="invoice-editor__meta">
        <p className="invoice-editor__title">INVOICE</p>
        <p className="invoice-editor__muted">Number assigned on save</p>
        <p>Date: {fmtDate(today.toISOString())}</p>
        <p>Due: {fmtDate(dueDate(today, days).toISOString())}</p>
      </div>
      <div className="invoice-editor__terms" role="group" aria-label="Payment terms">
        <span className="invoice-editor__label">Payment terms</span>
        <div className="invoice-editor__chips">
          {PAYMENT_TERMS.map((term) => (
            <Chip
              key={term.key}
              selected={state.terms === term.key}
              onSelectedChange={() => {
                dispatch({ type: 'setTerms', terms: term.key });
              }}
            >
              {term.label}
            </Chip>
          ))}
        </div>
      </div>
    </div>
  );
}

function BillToSection({
  state,
  dispatch,
  onPick,
}: {
  state: EditorState;
  dispatch: Dispatch;
  onPick: () => void;
}) {
  const picked = state.customer !== null;
  const field = (key: keyof BillTo, label: string, extra: { type?: string } = {}) => (
    <TextField
      label={label}
      value={state.billTo[key]}
      {...extra}
      onChange={(event) => {
        dispatch({ type: 'setBillTo', field: key, value: event.target.value });
      }}
    />
  );
  return (
    <section className="invoice-editor__section" aria-labelledby="invoice-bill-to">
      <div className="invoice-editor__section-head">
        <h2 id="invoice-bill-to" className="invoice-editor__label">
          BILL TO
        </h2>
        {picked && <Badge tone="brand">From your customers</Badge>}
        {picked && state.taxExempt && <Badge tone="info">Tax exempt</Badge>}
        <span className="invoice-editor__section-actions">
          <Button size="sm" icon={<UserRound />} onClick={onPick}>
            Pick from customers
          </Button>
          {picked && (
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                dispatch({ type: 'clearCustomer' });
              }}
            >
              Clear
            </Button>
          )}
        </span>
      </div>
      <div className="invoice-editor__fields">
        <TextField
          label="Customer or business name"
          value={state.billTo.name}
          readOnly={picked}
          onChange={(event) => {
            dispatch({ type: 'setBillTo', field: 'name', value: event.target.value });
          }}
        />
        {field('email', 'Email address', { type: 'email' })}
        {field('phone', 'Phone (optional)', { type: 'tel' })}
        {field('kraPin', 'KRA PIN (optional)')}
        {field('poNumber', 'PO / Reference # (optional)')}
        {state.billTo.address !== '' && field('address', 'Billing address')}
      </div>
    </section>
  );
}

function UnbilledSection({
  state,
  status,
  dispatch,
}: {
  state: EditorState;
  status: UnbilledStatus;
  dispatch: Dispatch;
}) {
  const count = status === 'ready' ? state.unbilled.length : 0;
  let body: ReactNode;
  if (status === 'loading') {
    body = <Spinner size="sm" label="Loading unbilled orders" />;
  } else if (status === 'failed') {
    body = <p className="invoice-editor__muted">Couldn't load this customer's unbilled orders.</p>;
  } else if (count === 0) {
    body = <p className="invoice-editor__muted">No unbilled orders for this customer.</p>;
  } else {
    body = (
      <ul className="invoice-editor__orders">
        {state.unbilled.map((order) => (
          <li key={order._id}>
            <Checkbox
              className="invoice-editor__order"
              checked={state.selectedOrderIds.includes(order._id)}
              onCheckedChange={() => {
                dispatch({ type: 'toggleOrder', orderId: order._id });
              }}
              label={<UnbilledOrderLabel order={order} />}
            />
          </li>
        ))}
      </ul>
    );
  }
  const anySelected = state.unbilled.some((order) => state.selectedOrderIds.includes(order._id));
  return (
    <section className="invoice-editor__section" aria-labelledby="invoice-unbilled">
      <div className="invoice-editor__section-head">
        <h2 id="invoice-unbilled" className="invoice-editor__label">
          UNBILLED ORDERS{count > 0 ? ` (${count})` : ''}
        </h2>
      </div>
      <p className="invoice-editor__muted">
        Consolidate this customer's unpaid orders onto this invoice.
      </p>
      {body}
      {anySelected && (
        <div className="invoice-editor__chips" role="group" aria-label="Consolidation">
          {CONSOLIDATION_CHOICES.map(([mode, label]) => (
            <Chip
              key={mode}
              selected={state.consolidationMode === mode}
              onSelectedChange={() => {
                dispatch({ type: 'setConsolidation', mode });
              }}
            >
              {label}
            </Chip>
          ))}
        </div>
      )}
    </section>
  );
}

function UnbilledOrderLabel({ order }: { order: UnbilledOrder }) {
  const summary = textOf(order.summary_line) ?? countLabel(order.item_count ?? 0, 'item');
  return (
    <span className="invoice-editor__order-label">
      <span className="invoice-editor__order-number">{order.order_number ?? ''}</span>
      <span className="invoice-editor__order-summary">{summary}</span>
      <span className="invoice-editor__muted">{fmtDate(order.created_at)}</span>
      <span className="invoice-editor__amount">{fmtMoney(order.total, order.currency)}</span>
    </span>
  );
}

function LineTable({ lines, dispatch }: { lines: readonly EditorLine[]; dispatch: Dispatch }) {
  const edit = (line: EditorLine, field: LineField) => (event: { target: { value: string } }) => {
    dispatch({ type: 'setLine', key: line.key, field, value: event.target.value });
  };
  return (
    <section className="invoice-editor__section" aria-label="Items">
      <div className="invoice-editor__line invoice-editor__line--head" aria-hidden="true">
        <span>ITEM</span>
        <span>QTY</span>
        <span>RATE</span>
        <span className="invoice-editor__amount">AMOUNT</span>
        <span />
      </div>
      {lines.map((line, index) => (
        <div
          key={line.key}
          className="invoice-editor__line"
          role="group"
          aria-label={`Line ${index + 1}`}
        >
          <TextField
            label="Item"
            hideLabel
            className="invoice-editor__line-item"
            placeholder="Describe the product or service…"
            value={line.description}
            onChange={edit(line, 'description')}
          />
          <TextField
            label="Qty"
            hideLabel
            inputMode="decimal"
            value={line.quantity}
            onChange={edit(line, 'quantity')}
          />
          <TextField
            label="Rate"
            hideLabel
            inputMode="decimal"
            placeholder="0.00"
            value={line.unitPrice}
            onChange={edit(line, 'unitPrice')}
          />
          <span className="invoice-editor__amount">{lineAmountText(lineAmountCents(line))}</span>
          {lines.length > 1 ? (
            <IconButton
              aria-label="Remove line"
              icon={<Trash2 />}
              size="sm"
              onClick={() => {
                dispatch({ type: 'removeLine', key: line.key });
              }}
            />
          ) : (
            <span />
          )}
        </div>
      ))}
      <div>
        <Button
          size="sm"
          variant="ghost"
          icon={<Plus />}
          onClick={() => {
            dispatch({ type: 'addLine' });
          }}
        >
          Add line
        </Button>
      </div>
    </section>
  );
}

function NotesField({
  label,
  placeholder,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <label className="invoice-editor__notes-field">
      <span className="invoice-editor__label">{label}</span>
      <textarea
        className="invoice-editor__textarea"
        rows={3}
        placeholder={placeholder}
        value={value}
        onChange={(event) => {
          onChange(event.target.value);
        }}
      />
    </label>
  );
}

function TotalsRows({
  state,
  totals,
  dispatch,
}: {
  state: EditorState;
  totals: InvoiceTotals;
  dispatch: Dispatch;
}) {
  const money = (cents: number) => fmtMoney(fromCents(cents), state.currency);
  const withOrders = state.unbilled.some((order) => state.selectedOrderIds.includes(order._id));
  return (
    <dl className="invoice-editor__totals" aria-label="Totals">
      {withOrders && (
        <TotalRow label="Order subtotal (VAT incl.)" value={money(totals.ordersSubtotal)} />
      )}
      {totals.itemsSubtotal > 0 && (
        <TotalRow
          label={withOrders ? 'Additional items' : 'Subtotal'}
          value={money(totals.itemsSubtotal)}
        />
      )}
      <div className="invoice-editor__total-row">
        <dt aria-hidden="true">Discount</dt>
        <dd>
          <TextField
            label="Discount"
            hideLabel
            className="invoice-editor__total-input"
            inputMode="decimal"
            placeholder="0"
            value={state.discount}
            onChange={(event) => {
              dispatch({ type: 'setText', field: 'discount', value: event.target.value });
            }}
          />
        </dd>
      </div>
      <div className="invoice-editor__total-row">
        <dt aria-hidden="true">VAT %</dt>
        <dd>
          <TextField
            label="VAT %"
            hideLabel
            className="invoice-editor__total-input"
            inputMode="decimal"
            placeholder="0"
            disabled={state.taxExempt}
            value={state.vatRate}
            onChange={(event) => {
              dispatch({ type: 'setText', field: 'vatRate', value: event.target.value });
            }}
          />
        </dd>
      </div>
      {totals.vatAmount > 0 && (
        <TotalRow label="VAT amount (additional items)" value={money(totals.vatAmount)} />
      )}
      {totals.ordersTax > 0 && (
        <TotalRow label="VAT already collected (on orders)" value={money(totals.ordersTax)} />
      )}
      {state.storeCredit > 0 && (
        <div className="invoice-editor__total-row">
          <dt>
            <Checkbox
              label={`Apply store credit  (${money(totals.creditAvailable)} available)`}
              checked={state.applyCredit}
              onCheckedChange={(apply) => {
                dispatch({ type: 'setApplyCredit', apply });
              }}
            />
          </dt>
          <dd>−{money(totals.creditApplied)}</dd>
        </div>
      )}
      <TotalRow label="Total due" value={money(totals.totalDue)} strong />
    </dl>
  );
}

function TotalRow({
  label,
  value,
  strong = false,
}: {
  label: string;
  value: string;
  strong?: boolean;
}) {
  return (
    <div
      className={
        strong
          ? 'invoice-editor__total-row invoice-editor__total-row--due'
          : 'invoice-editor__total-row'
      }
    >
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

function textOf(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}
