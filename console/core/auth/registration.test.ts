import { describe, expect, it } from 'vitest';
import {
  COUNTRIES,
  EMPTY_REGISTRATION,
  canContinue,
  filterCountries,
  firstStepWithError,
  registerBody,
  registrationErrors,
  registrationFieldError,
  stepErrors,
  toggleChannel,
  type RegistrationField,
  type RegistrationForm,
  type RegistrationStep,
} from './registration';

const completeForm: RegistrationForm = {
  email: 'amina@duka.co.ke',
  first_name: 'Amina',
  last_name: 'Wanjiru',
  category: 'food',
  channels: ['inperson', 'social'],
  experience: 'selling',
  store_name: 'Duka la Amina',
  country: 'Kenya',
  password: 'Duka#2025',
  confirm_password: 'Duka#2025',
  mpesa_phone: '',
};

describe('registrationFieldError', () => {
  it.each<[RegistrationField, Partial<RegistrationForm>, string | null]>([
    ['email', { email: 'amina@duka' }, 'Enter a valid email address'],
    ['first_name', { first_name: 'A' }, 'First name is required'],
    ['first_name', { first_name: ' A ' }, 'First name is required'],
    ['first_name', { first_name: 'Al' }, null],
    ['last_name', { last_name: '' }, 'Last name is required'],
    ['category', { category: '' }, 'Select a category'],
    ['category', { category: 'groceries' }, 'Select a category'],
    ['channels', { channels: [] }, 'Select at least one channel'],
    ['channels', { channels: ['marketplace'] }, null],
    ['experience', { experience: '' }, 'Select your experience'],
    ['store_name', { store_name: 'D' }, 'Store name is required'],
    ['country', { country: '' }, 'Country is required'],
    ['password', { password: 'Duka#20' }, 'Password must be at least 8 characters'],
    ['password', { password: 'duka#2025' }, 'Must include an uppercase letter'],
    ['password', { password: 'DUKA#2025' }, 'Must include a lowercase letter'],
    ['password', { password: 'Duka#duka' }, 'Must include a number'],
    ['password', { password: 'Duka2025' }, 'Must include a special character'],
    ['confirm_password', { confirm_password: 'duka#2025' }, 'Passwords do not match'],
    ['mpesa_phone', { mpesa_phone: '' }, null],
    ['mpesa_phone', { mpesa_phone: '0712 345 678' }, null],
    ['mpesa_phone', { mpesa_phone: '+254 712 345 678' }, null],
    [
      'mpesa_phone',
      { mpesa_phone: '0812345678' },
      'Enter a valid Safaricom number e.g. 0712345678',
    ],
  ])('%s with %j → %j', (field, change, expected) => {
    expect(registrationFieldError(field, { ...completeForm, ...change })).toBe(expected);
  });
});

describe('moving through the steps', () => {
  it('checks only the fields of the current step', () => {
    const form = { ...EMPTY_REGISTRATION, email: 'amina@duka.co.ke' };
    expect(stepErrors(0, form)).toEqual({});
    expect(stepErrors(1, form)).toEqual({});
    expect(stepErrors(2, form)).toEqual({
      first_name: 'First name is required',
      last_name: 'Last name is required',
    });
    expect(stepErrors(6, { ...form, store_name: 'Duka' })).toEqual({
      country: 'Country is required',
    });
    expect(stepErrors(7, { ...form, password: 'Duka#2025' })).toEqual({
      confirm_password: 'Passwords do not match',
    });
  });

  it.each<[RegistrationStep, Partial<RegistrationForm>, boolean]>([
    [3, { category: '' }, false],
    [3, { category: 'food' }, true],
    [4, { channels: [] }, false],
    [4, { channels: ['online'] }, true],
    [5, { experience: '' }, false],
    [5, { experience: 'starting' }, true],
    // Steps with typed fields accept the press and then show what is missing.
    [2, { first_name: '' }, true],
    [7, { password: '' }, true],
  ])('step %i with %j may continue: %s', (step, change, expected) => {
    expect(canContinue(step, { ...completeForm, ...change })).toBe(expected);
  });

  it('sends someone with a bad field back to the earliest step that holds one', () => {
    expect(registrationErrors(completeForm)).toEqual({});
    const errors = registrationErrors({ ...completeForm, country: '', first_name: '' });
    expect(errors).toEqual({
      first_name: 'First name is required',
      country: 'Country is required',
    });
    expect(firstStepWithError(errors)).toBe(2);
    expect(firstStepWithError({})).toBeNull();
  });
});

describe('filterCountries', () => {
  it('lists all 53 countries for an empty or blank query', () => {
    expect(COUNTRIES).toHaveLength(53);
    expect(filterCountries('   ')).toEqual(COUNTRIES);
  });

  it.each([
    ['ken', ['Kenya']],
    ['KENYA', ['Kenya']],
    ['sudan', ['South Sudan', 'Sudan']],
    [' guinea ', ['Equatorial Guinea', 'Guinea', 'Guinea-Bissau']],
    ['(drc', ['Congo (DRC)']],
    ['atlantis', []],
  ])('%j → %j', (query, expected) => {
    expect(filterCountries(query)).toEqual(expected);
  });
});

describe('toggleChannel', () => {
  it('adds and removes a channel, keeping the order the choices are shown in', () => {
    const chosen = toggleChannel(toggleChannel([], 'marketplace'), 'online');
    expect(chosen).toEqual(['online', 'marketplace']);
    expect(toggleChannel(chosen, 'online')).toEqual(['marketplace']);
  });
});

describe('registerBody', () => {
  it('names the channels and the experience as the backend expects and trims the texts', () => {
    expect(
      registerBody({ ...completeForm, email: ' amina@duka.co.ke ', store_name: 'Duka la Amina ' }),
    ).toEqual({
      first_name: 'Amina',
      last_name: 'Wanjiru',
      email: 'amina@duka.co.ke',
      password: 'Duka#2025',
      store_name: 'Duka la Amina',
      country: 'Kenya',
      category: 'food',
      sales_channels: ['inperson', 'social'],
      experience_level: 'selling',
    });
  });
});
