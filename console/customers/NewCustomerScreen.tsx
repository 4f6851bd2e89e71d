import { ArrowLeft } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import {
  Badge,
  Button,
  Card,
  Checkbox,
  IconButton,
  PageHeader,
  ScreenPage,
  TextField,
  toast,
} from '../ui';
import { apiErrorText } from '../core/api';
import {
  EMPTY_NEW_CUSTOMER,
  newCustomerBody,
  splitTags,
  typedKraPin,
  type NewCustomerForm,
} from './customerForm';
import { CREATED_OFFLINE, createCustomer } from './customerSave';
import { customerPath } from './CustomerListScreen';
import './CustomerDetailScreen.css';
import './NewCustomerScreen.css';

/** Adds a customer through the backend, or into the outbox when it cannot be reached. */
export function NewCustomerScreen() {
  const navigate = useNavigate();
  const [form, setForm] = useState<NewCustomerForm>(EMPTY_NEW_CUSTOMER);
  const [errors, setErrors] = useState<{ email?: string; kraPin?: string; form?: string }>({});
  const [saving, setSaving] = useState(false);

  const set = <K extends keyof NewCustomerForm>(key: K, value: NewCustomerForm[K]) => {
    setForm((current) => ({ ...current, [key]: value }));
    // A message about a field goes once the seller changes that field.
    if (key === 'email' || key === 'kraPin') {
      setErrors((current) => ({ ...current, [key]: undefined }));
    }
  };
  const text = (
    key: keyof NewCustomerForm,
    label: string,
    extra: { hint?: string; placeholder?: string; type?: string } = {},
  ) => (
    <TextField
      label={label}
      value={form[key] as string}
      {...extra}
      onChange={(event) => {
        set(key, event.target.value);
      }}
    />
  );

  const submit = async () => {
    const checked = newCustomerBody(form);
    if (!checked.ok) {
      setErrors({ [checked.field]: checked.error });
      return;
    }
    setErrors({});
    setSaving(true);
    try {
      const result = await createCustomer(checked.body, form.sendInvite);
      if (result.kind === 'queued') {
        toast({ title: CREATED_OFFLINE.title, description: CREATED_OFFLINE.body });
        void navigate('/customers');
      } else {
        void navigate(result.id === null ? '/customers' : customerPath(result.id));
      }
    } catch (error) {
      setErrors({ form: apiErrorText(error, 'Failed to save customer') });
    } finally {
      setSaving(false);
    }
  };

  const previewName = `${form.firstName} ${form.lastName}`.trim();
  const previewTags = splitTags(form.tags);

  return (
    <ScreenPage>
      <PageHeader
        title="New customer"
        back={
          <IconButton aria-label="Back" icon={<ArrowLeft />} onClick={() => void navigate(-1)} />
        }
      />
      <form
        className="new-customer__layout"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div className="new-customer__main">
          {errors.form !== undefined && (
            <div className="customer-banner" role="alert">
              {errors.form}
            </div>
          )}
          <Card title="Customer overview">
            <div className="new-customer__grid">
              {text('firstName', 'First name')}
              {text('lastName', 'Last name')}
              {text('locale', 'Language')}
              <TextField
                label="Email"
                type="email"
                required
                value={form.email}
                error={errors.email}
                onChange={(event) => {
                  set('email', event.target.value);
                }}
              />
              {text('phone', 'Phone', { type: 'tel' })}
            </div>
            <div className="new-customer__checks">
              <Checkbox
                label="Customer agreed to receive marketing emails"
                checked={form.emailMarketing}
                onCheckedChange={(checked) => {
                  set('emailMarketing', checked);
                }}
              />
              <Checkbox
                label="Customer agreed to receive SMS marketing"
                checked={form.smsMarketing}
                onCheckedChange={(checked) => {
                  set('smsMarketing', checked);
                }}
              />
            </div>
          </Card>
          <Card title="Default address">
            <div className="new-customer__grid">
              {text('addressLine1', 'Address')}
              {text('addressLine2', 'Apartment, suite, etc.')}
              {text('city', 'City')}
              {text('state', 'County / State')}
              {text('postalCode', 'Postal code')}
              {text('country', 'Country')}
            </div>
          </Card>
          <Card title="Tax">
            <div className="new-customer__checks">
              <Checkbox
                label="Collect tax"
                checked={form.collectTax}
                onCheckedChange={(checked) => {
                  set('collectTax', checked);
                }}
              />
              <TextField
                label="KRA PIN (e.g. P051234567X)"
                value={form.kraPin}
                error={errors.kraPin}
                onChange={(event) => {
                  set('kraPin', typedKraPin(event.target.value));
                }}
              />
            </div>
          </Card>
          <Card title="Tags and notes">
            <div className="new-customer__grid">
              {text('tags', 'Tags', { hint: 'Comma-separated', placeholder: 'vip, wholesale' })}
              {text('notes', 'Notes', { hint: 'Private to merchant' })}
            </div>
            <Checkbox
              label="Send account invitation email"
              checked={form.sendInvite}
              onCheckedChange={(checked) => {
                set('sendInvite', checked);
              }}
            />
          </Card>
          <div className="customer-form-actions">
            <Button onClick={() => void navigate(-1)}>Cancel</Button>
            <Button variant="primary" type="submit" loading={saving}>
              Save customer
            </Button>
          </div>
        </div>
        <aside className="new-customer__side">
          <Card title="Preview">
            <div className="new-customer__preview">
              <strong>{previewName === '' ? 'Unnamed customer' : previewName}</strong>
              <span>{form.email.trim() === '' ? 'no email' : form.email.trim()}</span>
              {form.phone.trim() !== '' && <span>{form.phone.trim()}</span>}
              {previewTags.length > 0 && (
                <span className="customer-tags">
                  {previewTags.map((tag) => (
                    <Badge key={tag}>{tag}</Badge>
                  ))}
                </span>
              )}
            </div>
          </Card>
        </aside>
      </form>
    </ScreenPage>
  );
}
