import {
  AlertTriangle,
  ArrowLeft,
  Ban,
  BellRing,
  CheckCircle2,
  Copy,
  Printer,
  RefreshCw,
  Send,
  Trash2,
} from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useNavigate, useParams } from 'react-router';
import { invoiceAPI } from '../../core/api';
import { useSeller } from '../../core/session/authStore';
import type { DocumentSeller } from '../../printing/templates/documentData';
import { printHTML } from '../../printing/templates/printHtml';
import { usePrintTemplatesStore } from '../../printing/templates/printTemplatesStore';
import { Badge, Button, Card, ConfirmDialog, EmptyState, PageHeader, Spinner } from '../../ui';
import { NoticeDialog, type Notice } from '../NoticeDialog';
import { statusTone } from './invoiceList';
import {
  ACTION_LABELS,
  activityEntries,
  confirmationFor,
  invoiceActions,
  LOAD_FAILED_TITLE,
  pageStatusText,
  PRINT_FAILED_TEXT,
  PRINT_FAILED_TITLE,
  successMessage,
  tableAmount,
  totalsLines,
  type InvoiceAction,
} from './invoicePage';
import {
  createInvoiceLoader,
  performAction,
  type InvoiceLoader,
  type InvoicePageState,
} from './invoicePageLoad';
import { invoicePrintHtml } from './invoicePrint';
import { fmtDate, type Invoice } from './invoiceRecord';
import './InvoiceScreen.css';

const LIST_PATH = '/tools/invoices';

const ACTION_ICONS: Readonly<Record<InvoiceAction, ReactNode>> = {
  send: <Send />,
  deleteDraft: <Trash2 />,
  copyPayLink: <Copy />,
  resend: <Send />,
  remind: <BellRing />,
  markPaid: <CheckCircle2 />,
  void: <Ban />,
  print: <Printer />,
};

function useInvoice(id: string) {
  const [state, setState] = useState<InvoicePageState>({
    phase: 'loading',
    invoice: null,
    error: null,
  });
  const loader = useRef<InvoiceLoader | null>(null);
  useEffect(() => {
    const created = createInvoiceLoader({ id, backend: invoiceAPI, onChange: setState });
    loader.current = created;
    void created.load();
    return () => {
      created.dispose();
      loader.current = null;
    };
  }, [id]);
  return { state, loader };
}

function InvoiceDocument({ invoice, seller }: { invoice: Invoice; seller: DocumentSeller | null }) {
  const customer = invoice.customer ?? {};
  const storeEmail = seller?.business_email ?? seller?.email ?? '';
  const storePin = seller?.tax_id ?? '';
  return (
    <article className="invoice-doc" aria-label="Invoice document">
      <header className="invoice-doc__head">
        <div className="invoice-doc__store">
          <p className="invoice-doc__store-name">{seller?.store_name ?? 'Your store'}</p>
          {storeEmail !== '' && <p className="invoice-doc__muted">{storeEmail}</p>}
          {storePin !== '' && <p className="invoice-doc__muted">{`PIN: ${storePin}`}</p>}
        </div>
        <div className="invoice-doc__meta">
          <p className="invoice-doc__kind">INVOICE</p>
          <p className="invoice-doc__number">{invoice.invoice_number ?? '—'}</p>
          <p className="invoice-doc__muted">{`Date: ${fmtDate(invoice.issue_date)}`}</p>
          <p className="invoice-doc__muted">
            {invoice.due_date === undefined || invoice.due_date === ''
              ? 'Due on receipt'
              : `Due: ${fmtDate(invoice.due_date)}`}
          </p>
        </div>
      </header>

      <section className="invoice-doc__section" aria-label="Bill to">
        <p className="invoice-doc__label">BILL TO</p>
        <p className="invoice-doc__customer">{customer.name ?? ''}</p>
        {(customer.email ?? '') !== '' && <p className="invoice-doc__muted">{customer.email}</p>}
        {(customer.phone ?? '') !== '' && <p className="invoice-doc__muted">{customer.phone}</p>}
        {(customer.address ?? '') !== '' && (
          <p className="invoice-doc__muted">{customer.address}</p>
        )}
        {(customer.kra_pin ?? '') !== '' && (
          <p className="invoice-doc__muted">{`PIN: ${customer.kra_pin ?? ''}`}</p>
        )}
      </section>

      <div className="invoice-doc__table-wrap">
        <table className="invoice-doc__items">
          <thead>
            <tr>
              <th scope="col">ITEM</th>
              <th scope="col" className="invoice-doc__num">
                QTY
              </th>
              <th scope="col" className="invoice-doc__num">
                RATE
              </th>
              <th scope="col" className="invoice-doc__num">
                AMOUNT
              </th>
            </tr>
          </thead>
          <tbody>
            {(invoice.items ?? []).map((item, index) => (
              <tr key={index}>
                <td>{item.description ?? ''}</td>
                <td className="invoice-doc__num">{item.quantity ?? 1}</td>
                <td className="invoice-doc__num">{tableAmount(item.unit_price)}</td>
                <td className="invoice-doc__num">{tableAmount(item.amount)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <div className="invoice-doc__foot">
        {invoice.stored_status === 'paid' ? (
          <p className="invoice-doc__stamp">{`PAID ${fmtDate(invoice.paid_at)}`}</p>
        ) : (
          <span />
        )}
        <dl className="invoice-doc__totals">
          {totalsLines(invoice).map((line) => (
            <div
              key={line.label}
              className={line.total === true ? 'invoice-doc__total' : 'invoice-doc__line'}
            >
              <dt>{line.label}</dt>
              <dd>{line.value}</dd>
            </div>
          ))}
        </dl>
      </div>

      {(
        [
          ['NOTES', invoice.notes],
          ['TERMS & CONDITIONS', invoice.terms_notes],
          ['VOID REASON', invoice.void_reason],
        ] as const
      )
        .filter(([, text]) => (text ?? '').trim() !== '')
        .map(([heading, text]) => (
          <section key={heading} className="invoice-doc__section" aria-label={heading}>
            <p className="invoice-doc__label">{heading}</p>
            <p className="invoice-doc__text">{text}</p>
          </section>
        ))}
    </article>
  );
}

function Activity({ invoice }: { invoice: Invoice }) {
  const entries = activityEntries(invoice.events);
  return (
    <Card title="Activity">
      {entries.length === 0 ? (
        <p className="invoice-activity__empty">No activity yet.</p>
      ) : (
        <ol className="invoice-activity">
          {entries.map((entry) => (
            <li key={entry.key} className="invoice-activity__entry">
              <span>{entry.text}</span>
              <span className="invoice-activity__time">{entry.time}</span>
            </li>
          ))}
        </ol>
      )}
    </Card>
  );
}

/** One invoice: the document as the customer gets it, what can be done next, its history. */
export function InvoiceScreen() {
  const id = useParams().id ?? '';
  // Another invoice is another page: nothing of the one before may show while it loads.
  return <InvoicePage key={id} id={id} />;
}

function InvoicePage({ id }: { id: string }) {
  const navigate = useNavigate();
  const seller = useSeller() as DocumentSeller | null;
  const { state, loader } = useInvoice(id);
  const [running, setRunning] = useState<InvoiceAction | null>(null);
  const [asking, setAsking] = useState<InvoiceAction | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const invoice = state.invoice;

  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate(LIST_PATH)}>
      Invoices
    </Button>
  );

  if (invoice === null) {
    return (
      <div className="k-screen-page invoice-screen">
        <PageHeader back={back} title="Invoice" />
        {state.phase === 'failed' ? (
          <EmptyState
            icon={<AlertTriangle />}
            title={LOAD_FAILED_TITLE}
            text={state.error ?? undefined}
            action={
              <Button icon={<RefreshCw />} onClick={() => void loader.current?.load()}>
                Try again
              </Button>
            }
          />
        ) : (
          <div className="k-screen-state">
            <Spinner label="Loading invoice" />
          </div>
        )}
      </div>
    );
  }

  const print = async () => {
    try {
      if (seller === null) throw new Error('Printing an invoice needs a signed-in seller');
      const templates = usePrintTemplatesStore.getState();
      await templates.ensureFetched();
      const html = invoicePrintHtml(invoice, seller, usePrintTemplatesStore.getState().templates);
      await printHTML(html);
    } catch (error) {
      console.warn('[invoices] Printing the invoice failed', error);
      setNotice({ title: PRINT_FAILED_TITLE, message: PRINT_FAILED_TEXT });
    }
  };

  const copyPayLink = async () => {
    const link = invoice.pay_url ?? '';
    try {
      await navigator.clipboard.writeText(link);
      setNotice({ title: 'Copied', message: successMessage('copyPayLink', invoice) ?? '' });
    } catch (error) {
      // Without the clipboard (no permission) the seller can still copy the link by hand.
      console.warn('[invoices] The pay link could not be copied', error);
      setNotice({ title: "Couldn't copy", message: link });
    }
  };

  const run = async (action: InvoiceAction) => {
    setRunning(action);
    try {
      if (action === 'print') {
        await print();
        return;
      }
      if (action === 'copyPayLink') {
        await copyPayLink();
        return;
      }
      const outcome = await performAction(action, invoice, invoiceAPI);
      if (outcome.kind === 'deleted') {
        void navigate(LIST_PATH, { replace: true });
        return;
      }
      if (outcome.kind === 'failed') {
        setNotice({ title: outcome.title, message: outcome.message });
        return;
      }
      if (outcome.invoice !== null) loader.current?.show(outcome.invoice);
      void loader.current?.load();
      if (outcome.message !== null) setNotice({ title: 'Done', message: outcome.message });
    } finally {
      setRunning(null);
    }
  };

  const press = (action: InvoiceAction) => {
    if (running !== null) return;
    if (confirmationFor(action, invoice) !== null) setAsking(action);
    else void run(action);
  };

  const question = asking === null ? null : confirmationFor(asking, invoice);
  const actions = invoiceActions(invoice);

  return (
    <div className="k-screen-page invoice-screen">
      <PageHeader
        back={back}
        title={invoice.invoice_number ?? 'Invoice'}
        meta={<Badge tone={statusTone(invoice.status)}>{pageStatusText(invoice)}</Badge>}
      />
      <div className="invoice-screen__actions" role="group" aria-label="Invoice actions">
        {actions.map((action) => (
          <Button
            key={action}
            variant={action === actions[0] ? 'primary' : action === 'void' ? 'danger' : 'secondary'}
            icon={ACTION_ICONS[action]}
            disabled={running !== null && running !== action}
            loading={running === action}
            onClick={() => {
              press(action);
            }}
          >
            {ACTION_LABELS[action]}
          </Button>
        ))}
      </div>
      <div className="invoice-screen__body">
        <InvoiceDocument invoice={invoice} seller={seller} />
        <Activity invoice={invoice} />
      </div>

      <ConfirmDialog
        open={question !== null}
        onOpenChange={(open) => {
          if (!open) setAsking(null);
        }}
        title={question?.title ?? ''}
        message={question?.message ?? ''}
        confirmLabel={question?.confirmLabel ?? 'OK'}
        tone={question?.tone ?? 'default'}
        onConfirm={() => {
          const action = asking;
          setAsking(null);
          if (action !== null) void run(action);
        }}
      />
      <NoticeDialog
        hideClose
        notice={notice}
        onClose={() => {
          setNotice(null);
        }}
      />
    </div>
  );
}
