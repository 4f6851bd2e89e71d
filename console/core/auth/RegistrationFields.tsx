import { Phone } from 'lucide-react';
import { useState } from 'react';
import { Checkbox, RadioCards, SearchField, TextField } from '../../ui';
import {
  CATEGORIES,
  CHANNELS,
  EXPERIENCES,
  filterCountries,
  toggleChannel,
  type RegistrationErrors,
  type RegistrationField,
  type RegistrationForm,
  type RegistrationStep,
} from './registration';

export interface RegistrationFieldsProps {
  step: Exclude<RegistrationStep, 1>;
  form: RegistrationForm;
  errors: RegistrationErrors;
  onChange: <Field extends RegistrationField>(field: Field, value: RegistrationForm[Field]) => void;
}

const toCards = (choices: typeof CATEGORIES) =>
  choices.map((choice) => ({
    value: choice.value,
    title: choice.label,
    description: choice.description,
  }));

const CATEGORY_CARDS = toCards(CATEGORIES);
const EXPERIENCE_CARDS = toCards(EXPERIENCES);

/** The fields of one step of the registration wizard (the code step has its own screen). */
export function RegistrationFields({ step, form, errors, onChange }: RegistrationFieldsProps) {
  switch (step) {
    case 0:
      return (
        <TextField
          label="Email address"
          type="email"
          autoComplete="email"
          placeholder="you@example.com"
          value={form.email}
          error={errors.email}
          onChange={(event) => {
            onChange('email', event.target.value);
          }}
        />
      );
    case 2:
      return (
        <>
          <TextField
            label="First name"
            autoComplete="given-name"
            value={form.first_name}
            error={errors.first_name}
            onChange={(event) => {
              onChange('first_name', event.target.value);
            }}
          />
          <TextField
            label="Last name"
            autoComplete="family-name"
            value={form.last_name}
            error={errors.last_name}
            onChange={(event) => {
              onChange('last_name', event.target.value);
            }}
          />
        </>
      );
    case 3:
      return (
        <RadioCards
          label="Category"
          hideLabel
          options={CATEGORY_CARDS}
          value={form.category === '' ? undefined : form.category}
          error={errors.category}
          onChange={(value) => {
            onChange('category', value);
          }}
        />
      );
    case 4:
      return (
        <fieldset className="registration__choices" aria-invalid={errors.channels !== undefined}>
          <legend className="k-visually-hidden">Sales channels</legend>
          {CHANNELS.map((channel) => (
            <Checkbox
              key={channel.value}
              className="registration__channel"
              label={channel.label}
              description={channel.description}
              checked={form.channels.includes(channel.value)}
              onCheckedChange={() => {
                onChange('channels', toggleChannel(form.channels, channel.value));
              }}
            />
          ))}
          {errors.channels !== undefined && <p className="k-field__error">{errors.channels}</p>}
        </fieldset>
      );
    case 5:
      return (
        <RadioCards
          label="Experience"
          hideLabel
          columns={1}
          options={EXPERIENCE_CARDS}
          value={form.experience === '' ? undefined : form.experience}
          error={errors.experience}
          onChange={(value) => {
            onChange('experience', value);
          }}
        />
      );
    case 6:
      return <StoreFields form={form} errors={errors} onChange={onChange} />;
    case 7:
      return (
        <>
          <TextField
            label="Password"
            type="password"
            autoComplete="new-password"
            value={form.password}
            error={errors.password}
            onChange={(event) => {
              onChange('password', event.target.value);
            }}
          />
          <TextField
            label="Confirm password"
            type="password"
            autoComplete="new-password"
            value={form.confirm_password}
            error={errors.confirm_password}
            onChange={(event) => {
              onChange('confirm_password', event.target.value);
            }}
          />
          <TextField
            label="M-Pesa phone (optional)"
            type="tel"
            inputMode="tel"
            autoComplete="tel-national"
            placeholder="0712 345 678"
            start={<Phone aria-hidden="true" />}
            value={form.mpesa_phone}
            error={errors.mpesa_phone}
            onChange={(event) => {
              onChange('mpesa_phone', event.target.value);
            }}
          />
        </>
      );
  }
}

/** Store name, and the country picked from a list that narrows as the person types. */
function StoreFields({ form, errors, onChange }: Omit<RegistrationFieldsProps, 'step'>) {
  const [query, setQuery] = useState('');
  const countries = filterCountries(query).map((name) => ({ value: name, title: name }));
  return (
    <>
      <TextField
        label="Store name"
        autoComplete="organization"
        value={form.store_name}
        error={errors.store_name}
        onChange={(event) => {
          onChange('store_name', event.target.value);
        }}
      />
      <SearchField
        label="Country"
        hideLabel={false}
        placeholder="Search countries..."
        hint={form.country === '' ? undefined : form.country}
        error={errors.country}
        value={query}
        onChange={setQuery}
      />
      <div className="registration__countries">
        <RadioCards
          label="Countries"
          hideLabel
          columns={2}
          options={countries}
          value={form.country === '' ? undefined : form.country}
          onChange={(value) => {
            onChange('country', value);
          }}
        />
      </div>
    </>
  );
}
