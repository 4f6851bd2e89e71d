import { Users } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Badge, Dialog, EmptyState, SearchField, Spinner } from '../../ui';
import { apiErrorText, invoiceAPI } from '../../core/api';
import { countLabel, parseCustomerMatches } from './invoiceEditor';
import { fmtMoney, type InvoiceCustomerMatch } from './invoiceRecord';

/** Typing waits this long after the last keystroke before it searches. */
const SEARCH_DELAY_MS = 250;

type Results =
  | { kind: 'loading' }
  | { kind: 'ready'; query: string; customers: InvoiceCustomerMatch[] }
  | { kind: 'failed'; message: string };

export interface InvoiceEditorCustomerPickerProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onPick: (customer: InvoiceCustomerMatch) => void;
}

/** "Pick a customer": searches the store's customers with their invoicing figures. */
export function InvoiceEditorCustomerPicker({
  open,
  onOpenChange,
  onPick,
}: InvoiceEditorCustomerPickerProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Pick a customer" size="md">
      {open && <PickerBody onPick={onPick} />}
    </Dialog>
  );
}

function PickerBody({ onPick }: { onPick: (customer: InvoiceCustomerMatch) => void }) {
  const [query, setQuery] = useState('');
  const [results, setResults] = useState<Results>({ kind: 'loading' });

  useEffect(() => {
    const q = query.trim();
    // Only the newest search may fill the list: an older answer arriving late is dropped.
    let current = true;
    const timer = setTimeout(
      () => {
        invoiceAPI.searchCustomers(q === '' ? undefined : q).then(
          (answer) => {
            if (current) {
              setResults({ kind: 'ready', query: q, customers: parseCustomerMatches(answer.data) });
            }
          },
          (error: unknown) => {
            if (current) {
              setResults({
                kind: 'failed',
                message: apiErrorText(error, "Couldn't load your customers. Try again."),
              });
            }
          },
        );
      },
      q === '' ? 0 : SEARCH_DELAY_MS,
    );
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [query]);

  return (
    <div className="invoice-picker">
      <SearchField
        label="Search customers"
        placeholder="Name, email, phone or KRA PIN…"
        value={query}
        onChange={setQuery}
      />
      {results.kind === 'loading' && (
        <div className="invoice-picker__state">
          <Spinner label="Loading customers" />
        </div>
      )}
      {results.kind === 'failed' && (
        <p className="invoice-picker__state" role="alert">
          {results.message}
        </p>
      )}
      {results.kind === 'ready' &&
        (results.customers.length === 0 ? (
          <EmptyState
            size="compact"
            icon={<Users />}
            title={
              results.query !== ''
                ? 'No customers match your search.'
                : "You don't have any customers yet."
            }
            text="Close and type new customer details on the invoice — we'll add them to your customer list on save."
          />
        ) : (
          <ul className="invoice-picker__list" aria-label="Customers">
            {results.customers.map((customer) => (
              <li key={customer._id}>
                <CustomerRow customer={customer} onPick={onPick} />
              </li>
            ))}
          </ul>
        ))}
    </div>
  );
}

function CustomerRow({
  customer,
  onPick,
}: {
  customer: InvoiceCustomerMatch;
  onPick: (customer: InvoiceCustomerMatch) => void;
}) {
  const name = nonEmpty(customer.name) ?? nonEmpty(customer.email) ?? '';
  const contact = [customer.email, customer.phone]
    .filter((part): part is string => nonEmpty(part) !== null)
    .join(' · ');
  const orders = customer.total_orders ?? 0;
  const outstanding = customer.outstanding_kes ?? 0;
  const credit = customer.store_credit_kes ?? 0;
  return (
    <button
      type="button"
      className="invoice-picker__row"
      onClick={() => {
        onPick(customer);
      }}
    >
      <span className="invoice-picker__initial" aria-hidden="true">
        {name.charAt(0).toUpperCase()}
      </span>
      <span className="invoice-picker__body">
        <span className="invoice-picker__name">
          {name}
          {customer.tax_exempt === true && <Badge tone="info">Tax exempt</Badge>}
        </span>
        {contact !== '' && <span className="invoice-picker__contact">{contact}</span>}
        {(orders > 0 || outstanding > 0 || credit > 0) && (
          <span className="invoice-picker__figures">
            {orders > 0 && <span>{countLabel(orders, 'order')}</span>}
            {outstanding > 0 && (
              <span className="invoice-picker__owed">{fmtMoney(outstanding)} outstanding</span>
            )}
            {credit > 0 && <span>{fmtMoney(credit)} credit</span>}
          </span>
        )}
      </span>
    </button>
  );
}

function nonEmpty(text: string | undefined): string | null {
  return text !== undefined && text.trim() !== '' ? text.trim() : null;
}
