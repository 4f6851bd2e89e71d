import { Check, UserPlus, Users } from 'lucide-react';
import { useDeferredValue, useState, type ChangeEvent } from 'react';
import { Button, Dialog, EmptyState, List, SearchField, TextField } from '../../ui';
import type { Row } from '../../core/tables/rows';
import { useSyncedTable } from '../../core/tables/useSyncedTable';
import {
  attachCustomer,
  setCustomerPickerOpen,
  showTab,
  useCustomerPickerOpen,
  useSaleCustomer,
  useTillStore,
  type SaleCustomer,
} from './tillStore';
import { typedKraPin } from '../../customers/customerForm';
import {
  checkNewSaleCustomer,
  prefillFromSearch,
  type NewSaleCustomerForm,
} from './newSaleCustomer';
import { customerSaveError, saveSaleCustomer } from './saleCustomerSave';
import { customerContact, customerDisplayName, pickerCustomers } from './tillView';

const PICKER_LIMIT = 100;
const TAB_LIMIT = 200;

function text(row: Row, name: string): string {
  const value = row[name];
  return typeof value === 'string' ? value : '';
}

export function saleCustomerOf(row: Row): SaleCustomer {
  return {
    _id: text(row, '_id'),
    name: customerDisplayName(row),
    email: text(row, 'email'),
    phone: text(row, 'phone'),
    kra_pin: text(row, 'kra_pin'),
  };
}

/** A name typed for this sale only: no account behind it. */
export function quickCustomer(name: string): SaleCustomer {
  return { name: name.trim(), email: '', phone: '', kra_pin: '' };
}

const allRows = (rows: Row[]) => rows;

function CustomerRows({
  search,
  limit,
  onChoose,
}: {
  search: string;
  limit: number;
  onChoose: (row: Row) => void;
}) {
  const rows = useSyncedTable('customers', allRows);
  const deferred = useDeferredValue(search);
  const attached = useSaleCustomer();
  const shown = pickerCustomers(rows, deferred, limit);
  return (
    <List
      className="pos-customers"
      label="Customers"
      items={shown}
      getKey={(row) => text(row, '_id')}
      itemHeight={64}
      selectedKey={attached?._id}
      onItemActivate={onChoose}
      empty={
        <EmptyState
          size="compact"
          icon={<Users />}
          title={search.trim() !== '' ? 'No customers match your search' : 'No customers yet'}
        />
      }
      renderItem={(row) => {
        const name = customerDisplayName(row);
        return (
          <span className="pos-customer">
            <span className="pos-customer__initial" aria-hidden="true">
              {name.charAt(0).toUpperCase()}
            </span>
            <span className="pos-customer__body">
              <span className="pos-customer__name">{name}</span>
              <span className="pos-customer__contact">{customerContact(row)}</span>
            </span>
            {attached?._id === text(row, '_id') && <Check aria-hidden="true" />}
          </span>
        );
      }}
    />
  );
}

/** Tapping the attached customer again detaches it. */
function toggleCustomer(row: Row): void {
  const current = useTillStore.getState().customer;
  attachCustomer(current?._id === text(row, '_id') ? null : saleCustomerOf(row));
}

function OnThisSale() {
  const customer = useSaleCustomer();
  if (customer === null) return null;
  return (
    <p className="pos-on-sale">
      <span>On this sale: {customer.name}</span>
      <Button
        variant="ghost"
        size="lg"
        onClick={() => {
          attachCustomer(null);
        }}
      >
        Remove
      </Button>
    </p>
  );
}

function NewCustomerForm({ search, onDone }: { search: string; onDone: () => void }) {
  const [form, setForm] = useState<NewSaleCustomerForm>(() => prefillFromSearch(search));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const edit = (name: keyof NewSaleCustomerForm) => (event: ChangeEvent<HTMLInputElement>) => {
    const value = name === 'kra_pin' ? typedKraPin(event.target.value) : event.target.value;
    setForm((current) => ({ ...current, [name]: value }));
  };
  const save = async () => {
    const check = checkNewSaleCustomer(form);
    if (!check.ok) {
      setError(check.error);
      return;
    }
    setError(null);
    setSaving(true);
    try {
      const name = [check.body.first_name, check.body.last_name].filter(Boolean).join(' ');
      attachCustomer(await saveSaleCustomer(check.body, name));
      onDone();
    } catch (failure) {
      // The form stays as typed so nothing is lost.
      setError(customerSaveError(failure));
    } finally {
      setSaving(false);
    }
  };
  return (
    <form
      className="pos-picker"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <h3 className="pos-picker__heading">New customer</h3>
      <TextField
        label="First name"
        required
        value={form.first_name}
        onChange={edit('first_name')}
      />
      <TextField label="Last name" value={form.last_name} onChange={edit('last_name')} />
      <TextField label="Email" required type="email" value={form.email} onChange={edit('email')} />
      <TextField label="Phone" type="tel" value={form.phone} onChange={edit('phone')} />
      <TextField
        label="KRA PIN (optional, e.g. P051234567X)"
        value={form.kra_pin}
        onChange={edit('kra_pin')}
        hint="Saved to your customers. Works offline - syncs automatically."
      />
      {error !== null && (
        <p className="pos-picker__error" role="alert">
          {error}
        </p>
      )}
      <Button type="submit" variant="primary" size="till" fullWidth loading={saving}>
        {saving ? 'Saving...' : 'Save & attach to sale'}
      </Button>
    </form>
  );
}

/** The customer picker ("Customer") opened from the cart. */
export function CustomerPicker() {
  const open = useCustomerPickerOpen();
  const [search, setSearch] = useState('');
  const [creating, setCreating] = useState(false);
  const typed = search.trim();
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        setCustomerPickerOpen(next);
        if (!next) {
          setSearch('');
          setCreating(false);
        }
      }}
      title="Customer"
      size="md"
    >
      {creating ? (
        <NewCustomerForm
          search={search}
          onDone={() => {
            setSearch('');
            setCreating(false);
          }}
        />
      ) : (
        <div className="pos-picker">
          <Button
            icon={<UserPlus />}
            size="lg"
            onClick={() => {
              setCreating(true);
            }}
          >
            New customer
          </Button>
          <SearchField label="Search customers" value={search} onChange={setSearch} />
          <OnThisSale />
          {typed !== '' && (
            <Button
              size="lg"
              fullWidth
              onClick={() => {
                attachCustomer(quickCustomer(typed));
                setSearch('');
              }}
            >
              {`Use "${typed}" for this sale only`}
            </Button>
          )}
          <CustomerRows search={search} limit={PICKER_LIMIT} onChoose={toggleCustomer} />
        </div>
      )}
    </Dialog>
  );
}

/** The Customers tab: choosing a customer attaches it and goes back to selling. */
export function CustomersTab() {
  const [search, setSearch] = useState('');
  const [quickName, setQuickName] = useState('');
  return (
    <div className="pos-tab-page">
      <SearchField label="Search customers" value={search} onChange={setSearch} size="till" />
      <form
        className="pos-quick-name"
        onSubmit={(event) => {
          event.preventDefault();
          if (quickName.trim() === '') return;
          attachCustomer(quickCustomer(quickName));
          setQuickName('');
          showTab('sell');
        }}
      >
        <TextField
          label="Quick name for this sale (no account)"
          size="till"
          value={quickName}
          onChange={(event) => {
            setQuickName(event.target.value);
          }}
        />
        <Button type="submit" size="till" disabled={quickName.trim() === ''}>
          Use
        </Button>
      </form>
      <OnThisSale />
      <CustomerRows
        search={search}
        limit={TAB_LIMIT}
        onChoose={(row) => {
          attachCustomer(saleCustomerOf(row));
          showTab('sell');
        }}
      />
    </div>
  );
}
