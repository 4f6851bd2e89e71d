import { AlertTriangle, FileText, Plus, RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { invoiceAPI } from '../../core/api';
import { Badge, Button, cx, EmptyState, SearchField, Spinner, Tabs } from '../../ui';
import {
  emptyTexts,
  INVOICE_TABS,
  invoiceRow,
  statusTone,
  summaryCards,
  tabFromParam,
  type InvoiceTab,
} from './invoiceList';
import {
  createInvoiceListController,
  RELOAD_FAILED_TEXT,
  type InvoiceListController,
  type InvoiceListState,
} from './invoiceListLoader';
import type { Invoice } from './invoiceRecord';
import './InvoiceListScreen.css';

const NEW_INVOICE_PATH = '/tools/invoices/new';

/** The list's state, kept by a controller that lives as long as the screen. */
function useInvoiceList(initialTab: InvoiceTab) {
  const [state, setState] = useState<InvoiceListState | null>(null);
  const controller = useRef<InvoiceListController | null>(null);
  const firstTab = useRef(initialTab);
  useEffect(() => {
    const created = createInvoiceListController({
      tab: firstTab.current,
      list: (query) => invoiceAPI.list(query),
      onChange: setState,
    });
    controller.current = created;
    return () => {
      created.dispose();
      controller.current = null;
    };
  }, []);
  return { state, controller };
}

function InvoiceRowLink({ invoice }: { invoice: Invoice }) {
  const row = invoiceRow(invoice);
  return (
    <li>
      <Link to={`/tools/invoices/${encodeURIComponent(row.id)}`} className="invoice-row">
        <span className="invoice-row__main">
          <span className="invoice-row__number">{row.number}</span>
          <Badge tone={statusTone(invoice.status)}>{row.status}</Badge>
        </span>
        <span className="invoice-row__who">
          <span className="invoice-row__customer">{row.customer}</span>
          <span className="invoice-row__dates">{row.dates}</span>
        </span>
        <span className="invoice-row__total">{row.total}</span>
      </Link>
    </li>
  );
}

/** Every invoice of the store by state, with what is still to be paid and what is late. */
export function InvoiceListScreen() {
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const statusParam = params.get('status');
  const { state, controller } = useInvoiceList(tabFromParam(statusParam));
  const [search, setSearch] = useState('');

  // A link into the list with another tab (the finance reports' overdue one) switches to it.
  useEffect(() => {
    controller.current?.setTab(tabFromParam(statusParam));
  }, [statusParam, controller]);

  const tab = state?.tab ?? tabFromParam(statusParam);
  const chooseTab = (next: string) => {
    const chosen = tabFromParam(next);
    controller.current?.setTab(chosen);
    setParams(chosen === '' ? {} : { status: chosen }, { replace: true });
  };
  const typeSearch = (text: string) => {
    setSearch(text);
    controller.current?.setSearch(text);
  };

  const cards = state?.summary === null || state === null ? null : summaryCards(state.summary);
  const empty = emptyTexts(tab);

  let body;
  if (state === null || state.phase === 'loading') {
    body = (
      <div className="k-screen-state">
        <Spinner label="Loading invoices" />
      </div>
    );
  } else if (state.phase === 'failed') {
    body = (
      <EmptyState
        icon={<AlertTriangle />}
        title="Couldn't load your invoices"
        text={state.error ?? undefined}
        action={
          <Button
            icon={<RefreshCw />}
            loading={state.busy}
            onClick={() => controller.current?.retry()}
          >
            Try again
          </Button>
        }
      />
    );
  } else if (state.invoices.length === 0) {
    body = (
      <EmptyState
        icon={<FileText />}
        title={empty.title}
        text={empty.text}
        action={
          empty.offerCreate ? (
            <Button variant="primary" onClick={() => void navigate(NEW_INVOICE_PATH)}>
              Create your first invoice
            </Button>
          ) : undefined
        }
      />
    );
  } else {
    body = (
      <ul className="invoice-list" aria-label="Invoices" aria-busy={state.busy || undefined}>
        {state.invoices.map((invoice) => (
          <InvoiceRowLink key={invoice._id} invoice={invoice} />
        ))}
      </ul>
    );
  }

  return (
    <div className="k-screen-page invoice-list-screen">
      <header className="invoice-list-screen__header">
        <div className="invoice-list-screen__heading">
          <p className="invoice-list-screen__eyebrow">TOOLS</p>
          <h1 className="invoice-list-screen__title">Invoices</h1>
        </div>
        <Button variant="primary" icon={<Plus />} onClick={() => void navigate(NEW_INVOICE_PATH)}>
          New invoice
        </Button>
      </header>

      {cards !== null && (
        <dl className="invoice-summary" aria-label="Invoice summary">
          {cards.map((card) => (
            <div
              key={card.title}
              className={cx(
                'invoice-summary__card',
                card.highlighted && 'invoice-summary__card--alert',
              )}
            >
              <dt className="invoice-summary__title">{card.title}</dt>
              <dd className="invoice-summary__amount">{card.amount}</dd>
              <dd className="invoice-summary__caption">{card.caption}</dd>
            </div>
          ))}
        </dl>
      )}

      <SearchField
        label="Search invoices"
        placeholder="Search invoice number or customer…"
        value={search}
        onChange={typeSearch}
      />

      {state?.phase === 'ready' && state.error !== null && (
        <p className="k-screen-note" role="status">
          <AlertTriangle aria-hidden="true" />
          {RELOAD_FAILED_TEXT}
          <Button size="sm" variant="ghost" onClick={() => controller.current?.retry()}>
            Try again
          </Button>
        </p>
      )}

      <Tabs
        label="Invoice status"
        className="invoice-list-screen__tabs"
        value={tab}
        onValueChange={chooseTab}
        items={INVOICE_TABS.map((entry) => ({
          value: entry.key,
          label: entry.label,
          content: entry.key === tab ? body : null,
        }))}
      />
    </div>
  );
}
