import { Check, X } from 'lucide-react';
import { useState } from 'react';
import {
  Button,
  Card,
  Checkbox,
  cx,
  Dialog,
  EmptyState,
  IconButton,
  SearchField,
  Select,
  TextField,
} from '../../ui';
import { customerAPI } from '../../core/api';
import type { JsonObject } from '../../core/json';
import { parseCustomerList, totalOrders, type Customer } from '../../customers/customerRecord';
import { COUNTRY_CODES, searchCountries } from './countryCodes';
import {
  fromCustomerRecord,
  normalisedPin,
  type OrderAddress,
  type OrderCustomer,
} from './createOrderForm';
import { SearchPicker } from './SearchPicker';
import { useDebouncedSearch } from './useDebouncedSearch';

export const CUSTOMER_LIMIT = 20;

async function searchCustomers(search: string): Promise<Customer[]> {
  const text = search.trim();
  const params =
    text.length >= 2 ? { limit: CUSTOMER_LIMIT, search: text } : { limit: CUSTOMER_LIMIT };
  return parseCustomerList((await customerAPI.list(params)).data);
}

function text(record: Readonly<JsonObject>, name: string): string {
  const value = record[name];
  return typeof value === 'string' ? value : '';
}

/** What choosing or creating a customer fills in on the order. */
export interface ChosenCustomer {
  customer: OrderCustomer;
  address: OrderAddress | null;
  taxPin: string;
}

function SelectBody({
  onSelect,
  onCreate,
}: {
  onSelect: (chosen: ChosenCustomer) => void;
  onCreate: () => void;
}) {
  const [search, setSearch] = useState('');
  const [marked, setMarked] = useState<Customer | null>(null);
  const { results, loading } = useDebouncedSearch(search, searchCustomers);
  return (
    <div className="co-picker">
      <SearchPicker
        noun="Customers"
        search={search}
        onSearch={setSearch}
        loading={loading}
        count={results.length}
        emptyTitle="No customers found"
      >
        {results.map((customer) => {
          const name = [text(customer, 'first_name'), text(customer, 'last_name')]
            .filter((part) => part !== '')
            .join(' ');
          const orders = customer.total_orders === undefined ? null : totalOrders(customer);
          const chosen = marked?._id === customer._id;
          return (
            <li key={customer._id}>
              <button
                type="button"
                className={cx('co-pick', chosen && 'co-pick--chosen')}
                aria-pressed={chosen}
                onClick={() => {
                  setMarked(customer);
                }}
              >
                <span className="co-pick__text">
                  <span className="co-pick__title">{name || text(customer, 'email')}</span>
                  <span className="co-muted">
                    {text(customer, 'email')}
                    {orders === null
                      ? ''
                      : ` · ${String(orders)} ${orders === 1 ? 'order' : 'orders'}`}
                  </span>
                </span>
                {chosen && <Check aria-hidden="true" />}
              </button>
            </li>
          );
        })}
      </SearchPicker>
      <div className="co-picker__actions">
        <Button variant="ghost" onClick={onCreate}>
          + Create new customer
        </Button>
        <Button
          variant="primary"
          disabled={marked === null}
          onClick={() => {
            if (marked !== null) onSelect(fromCustomerRecord(marked));
          }}
        >
          Select
        </Button>
      </div>
    </div>
  );
}

interface NewCustomerFields {
  first: string;
  last: string;
  language: string;
  email: string;
  dial: string;
  phone: string;
  emailConsent: boolean;
  smsConsent: boolean;
  street: string;
  city: string;
  country: string;
  taxSetting: string;
  kraPin: string;
  notes: string;
  tags: string;
}

const NEW_CUSTOMER: NewCustomerFields = {
  first: '',
  last: '',
  language: 'en',
  email: '',
  dial: '+254',
  phone: '',
  emailConsent: false,
  smsConsent: false,
  street: '',
  city: '',
  country: '',
  taxSetting: 'collect',
  kraPin: '',
  notes: '',
  tags: '',
};

/** The form's fields as the order's customer; it makes no customer record of its own. */
export function chosenFromForm(fields: NewCustomerFields): ChosenCustomer {
  const anyAddress = [fields.street, fields.city, fields.country].some(
    (part) => part.trim() !== '',
  );
  return {
    customer: {
      name: [fields.first.trim(), fields.last.trim()].filter((part) => part !== '').join(' '),
      email: fields.email.trim(),
      phone: fields.phone.trim(),
    },
    address: anyAddress
      ? { address: fields.street.trim(), city: fields.city.trim(), country: fields.country.trim() }
      : null,
    taxPin: normalisedPin(fields.kraPin),
  };
}

function CountryCodePicker({
  value,
  onChange,
}: {
  value: string;
  onChange: (dial: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const found = searchCountries(search);
  const current = COUNTRY_CODES.find((country) => country.dial === value);
  return (
    <>
      <Button
        variant="secondary"
        aria-label={`Country code ${value}`}
        onClick={() => {
          setOpen(true);
        }}
      >
        {current === undefined ? value : `${current.code} ${current.dial}`}
      </Button>
      <Dialog open={open} onOpenChange={setOpen} title="Country code" size="sm">
        <SearchField
          label="Search countries"
          hideLabel
          placeholder="Search countries..."
          value={search}
          onChange={setSearch}
        />
        {found.length === 0 ? (
          <EmptyState size="compact" title="No countries found" />
        ) : (
          <ul className="co-picker__list" aria-label="Countries">
            {found.map((country) => (
              <li key={country.code}>
                <button
                  type="button"
                  className="co-pick"
                  onClick={() => {
                    onChange(country.dial);
                    setOpen(false);
                  }}
                >
                  <span className="co-pick__title">{country.name}</span>
                  <span className="co-muted">{country.dial}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </Dialog>
    </>
  );
}

function NewCustomerForm({ onSave }: { onSave: (chosen: ChosenCustomer) => void }) {
  const [fields, setFields] = useState(NEW_CUSTOMER);
  const edit = (name: keyof NewCustomerFields) => (event: { target: { value: string } }) => {
    setFields((current) => ({ ...current, [name]: event.target.value }));
  };
  return (
    <form
      className="co-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (fields.first.trim() !== '') onSave(chosenFromForm(fields));
      }}
    >
      <p className="co-caps">Customer overview</p>
      <div className="co-row">
        <TextField label="First name" value={fields.first} onChange={edit('first')} autoFocus />
        <TextField label="Last name" value={fields.last} onChange={edit('last')} />
      </div>
      <Select
        label="Language"
        options={[
          { value: 'en', label: 'English' },
          { value: 'sw', label: 'Swahili' },
        ]}
        value={fields.language}
        onChange={(language) => {
          setFields((current) => ({ ...current, language }));
        }}
      />
      <TextField label="Email" type="email" value={fields.email} onChange={edit('email')} />
      <div className="co-row co-row--phone">
        <CountryCodePicker
          value={fields.dial}
          onChange={(dial) => {
            setFields((current) => ({ ...current, dial }));
          }}
        />
        <TextField label="Phone number" type="tel" value={fields.phone} onChange={edit('phone')} />
      </div>
      <Checkbox
        label="Customer agreed to receive marketing emails."
        checked={fields.emailConsent}
        onCheckedChange={(emailConsent) => {
          setFields((current) => ({ ...current, emailConsent }));
        }}
      />
      <Checkbox
        label="Customer agreed to receive SMS marketing text messages."
        checked={fields.smsConsent}
        onCheckedChange={(smsConsent) => {
          setFields((current) => ({ ...current, smsConsent }));
        }}
      />
      <p className="co-caps">Default address</p>
      <TextField label="Street" value={fields.street} onChange={edit('street')} />
      <div className="co-row">
        <TextField label="City" value={fields.city} onChange={edit('city')} />
        <TextField label="Country" value={fields.country} onChange={edit('country')} />
      </div>
      <p className="co-caps">Tax details</p>
      <Select
        label="Tax settings"
        options={[
          { value: 'collect', label: 'Collect tax' },
          { value: 'exempt', label: 'Exempt from tax' },
        ]}
        value={fields.taxSetting}
        onChange={(taxSetting) => {
          setFields((current) => ({ ...current, taxSetting }));
        }}
      />
      <TextField
        label="KRA PIN"
        maxLength={11}
        value={fields.kraPin}
        onChange={(event) => {
          setFields((current) => ({ ...current, kraPin: event.target.value.toUpperCase() }));
        }}
      />
      <TextField label="Notes" value={fields.notes} onChange={edit('notes')} />
      <TextField label="Tags" value={fields.tags} onChange={edit('tags')} />
      <Button
        variant="primary"
        type="submit"
        disabled={fields.first.trim() === ''}
        className="co-form__submit"
      >
        Save customer
      </Button>
    </form>
  );
}

type CustomerDialog = 'select' | 'create' | null;

/** "Customer": choose one, type a new one, or edit the one on the order. */
export function CustomerCard({
  customer,
  address,
  onChoose,
  onCustomerChange,
  onAddressChange,
  onRemove,
}: {
  customer: OrderCustomer | null;
  address: OrderAddress;
  onChoose: (chosen: ChosenCustomer) => void;
  onCustomerChange: (customer: OrderCustomer) => void;
  onAddressChange: (address: OrderAddress) => void;
  onRemove: () => void;
}) {
  const [dialog, setDialog] = useState<CustomerDialog>(null);
  const [sameBilling, setSameBilling] = useState(true);
  const choose = (chosen: ChosenCustomer) => {
    onChoose(chosen);
    setDialog(null);
  };
  return (
    <Card
      title="Customer"
      actions={
        customer === null ? undefined : (
          <IconButton
            aria-label="Remove customer"
            icon={<X />}
            variant="ghost"
            onClick={onRemove}
          />
        )
      }
    >
      {customer === null ? (
        <div className="co-stack">
          <Button
            onClick={() => {
              setDialog('select');
            }}
          >
            Select customer
          </Button>
          <Button
            variant="ghost"
            onClick={() => {
              setDialog('create');
            }}
          >
            Create new customer
          </Button>
        </div>
      ) : (
        <div className="co-stack">
          <div className="co-customer__head">
            <span className="co-pick__title">{customer.name}</span>
            <Button
              variant="ghost"
              size="sm"
              onClick={() => {
                setDialog('select');
              }}
            >
              Change
            </Button>
          </div>
          <span className="co-muted">No orders</span>
          <TextField
            label="EMAIL"
            type="email"
            value={customer.email}
            onChange={(event) => {
              onCustomerChange({ ...customer, email: event.target.value });
            }}
          />
          <TextField
            label="PHONE"
            type="tel"
            value={customer.phone}
            onChange={(event) => {
              onCustomerChange({ ...customer, phone: event.target.value });
            }}
          />
          <p className="co-caps">SHIPPING ADDRESS</p>
          <TextField
            label="Address"
            value={address.address}
            onChange={(event) => {
              onAddressChange({ ...address, address: event.target.value });
            }}
          />
          <div className="co-row">
            <TextField
              label="City"
              value={address.city}
              onChange={(event) => {
                onAddressChange({ ...address, city: event.target.value });
              }}
            />
            <TextField
              label="Country"
              placeholder="Kenya"
              value={address.country}
              onChange={(event) => {
                onAddressChange({ ...address, country: event.target.value });
              }}
            />
          </div>
          <p className="co-caps">BILLING ADDRESS</p>
          <Checkbox
            label="Same as shipping address"
            checked={sameBilling}
            onCheckedChange={setSameBilling}
          />
        </div>
      )}
      <Dialog
        open={dialog !== null}
        onOpenChange={(open) => {
          if (!open) setDialog(null);
        }}
        title={dialog === 'create' ? 'Create new customer' : 'Select customer'}
        size="md"
      >
        {dialog === 'select' && (
          <SelectBody
            onSelect={choose}
            onCreate={() => {
              setDialog('create');
            }}
          />
        )}
        {dialog === 'create' && <NewCustomerForm onSave={choose} />}
      </Dialog>
    </Card>
  );
}
