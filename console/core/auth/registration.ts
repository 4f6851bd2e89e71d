/**
 * The registration wizard's form, its rules and its steps. The screen keeps one form
 * across all eight steps; each step checks only its own fields, and the account is
 * created after every field has been checked once more.
 */
import {
  PASSWORDS_DIFFER_ERROR,
  PASSWORD_LENGTH_ERROR,
  brokenPasswordRule,
  hasMinLength,
  isSafaricomNumber,
  emailError,
  type PasswordRule,
} from './fields';
import { codeSentTo } from './signIn';

export interface RegistrationForm {
  email: string;
  first_name: string;
  last_name: string;
  category: string;
  channels: readonly string[];
  experience: string;
  store_name: string;
  country: string;
  password: string;
  confirm_password: string;
  mpesa_phone: string;
}

export type RegistrationField = keyof RegistrationForm;
export type RegistrationErrors = Partial<Record<RegistrationField, string>>;

export const EMPTY_REGISTRATION: RegistrationForm = {
  email: '',
  first_name: '',
  last_name: '',
  category: '',
  channels: [],
  experience: '',
  store_name: '',
  country: '',
  password: '',
  confirm_password: '',
  mpesa_phone: '',
};

export interface Choice {
  value: string;
  label: string;
  description?: string;
}

export const CATEGORIES: readonly Choice[] = [
  { value: 'fashion', label: 'Fashion & Apparel' },
  { value: 'electronics', label: 'Electronics' },
  { value: 'beauty', label: 'Beauty & Skincare' },
  { value: 'food', label: 'Food & Beverages' },
  { value: 'home', label: 'Home & Living' },
  { value: 'health', label: 'Health & Wellness' },
  { value: 'art', label: 'Art & Crafts' },
  { value: 'digital', label: 'Digital Products' },
  { value: 'other', label: 'Other' },
];

export const CHANNELS: readonly Choice[] = [
  { value: 'online', label: 'Online store', description: 'Your own website' },
  { value: 'social', label: 'Social media', description: 'Instagram, TikTok, etc.' },
  { value: 'inperson', label: 'In person', description: 'Physical location' },
  { value: 'marketplace', label: 'Marketplace', description: 'Kovrin Marketplace' },
];

export const EXPERIENCES: readonly Choice[] = [
  { value: 'starting', label: "I'm just getting started" },
  { value: 'selling', label: "I'm already selling" },
  { value: 'switching', label: "I'm switching platforms" },
];

/** Sent as the name. */
export const COUNTRIES: readonly string[] = [
  'Algeria',
  'Angola',
  'Benin',
  'Botswana',
  'Burkina Faso',
  'Burundi',
  'Cameroon',
  'Cape Verde',
  'Central African Republic',
  'Chad',
  'Comoros',
  'Congo (DRC)',
  'Congo (Republic)',
  "Côte d'Ivoire",
  'Djibouti',
  'Egypt',
  'Equatorial Guinea',
  'Eritrea',
  'Eswatini',
  'Ethiopia',
  'Gabon',
  'Gambia',
  'Ghana',
  'Guinea',
  'Guinea-Bissau',
  'Kenya',
  'Lesotho',
  'Liberia',
  'Libya',
  'Madagascar',
  'Malawi',
  'Mali',
  'Mauritania',
  'Mauritius',
  'Morocco',
  'Mozambique',
  'Namibia',
  'Niger',
  'Nigeria',
  'Rwanda',
  'Senegal',
  'Seychelles',
  'Sierra Leone',
  'Somalia',
  'South Africa',
  'South Sudan',
  'Sudan',
  'Tanzania',
  'Togo',
  'Tunisia',
  'Uganda',
  'Zambia',
  'Zimbabwe',
];

/** The countries whose name contains the query, in any letter case. */
export function filterCountries(query: string): readonly string[] {
  const needle = query.trim().toLowerCase();
  if (needle === '') return COUNTRIES;
  return COUNTRIES.filter((name) => name.toLowerCase().includes(needle));
}

const PASSWORD_MESSAGES: Record<PasswordRule, string> = {
  length: PASSWORD_LENGTH_ERROR,
  uppercase: 'Must include an uppercase letter',
  lowercase: 'Must include a lowercase letter',
  digit: 'Must include a number',
  special: 'Must include a special character',
};

const isChoice = (choices: readonly Choice[], value: string) =>
  choices.some((choice) => choice.value === value);

/** The message under one field, or null when it passes. */
export function registrationFieldError(
  field: RegistrationField,
  form: RegistrationForm,
): string | null {
  switch (field) {
    case 'email':
      return emailError(form.email);
    case 'first_name':
      return hasMinLength(form.first_name, 2) ? null : 'First name is required';
    case 'last_name':
      return hasMinLength(form.last_name, 2) ? null : 'Last name is required';
    case 'category':
      return isChoice(CATEGORIES, form.category) ? null : 'Select a category';
    case 'channels':
      return form.channels.some((channel) => isChoice(CHANNELS, channel))
        ? null
        : 'Select at least one channel';
    case 'experience':
      return isChoice(EXPERIENCES, form.experience) ? null : 'Select your experience';
    case 'store_name':
      return hasMinLength(form.store_name, 2) ? null : 'Store name is required';
    case 'country':
      return hasMinLength(form.country, 2) ? null : 'Country is required';
    case 'password': {
      const broken = brokenPasswordRule(form.password);
      return broken === null ? null : PASSWORD_MESSAGES[broken];
    }
    case 'confirm_password':
      return form.confirm_password === form.password ? null : PASSWORDS_DIFFER_ERROR;
    case 'mpesa_phone':
      return form.mpesa_phone.trim() === '' || isSafaricomNumber(form.mpesa_phone)
        ? null
        : 'Enter a valid Safaricom number e.g. 0712345678';
  }
}

export type RegistrationStep = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7;
export const REGISTRATION_STEP_COUNT = 8;
export const LAST_REGISTRATION_STEP: RegistrationStep = 7;

/** The fields each step asks for, in screen order; the code step has none of the form's. */
export const STEP_FIELDS: Readonly<Record<RegistrationStep, readonly RegistrationField[]>> = {
  0: ['email'],
  1: [],
  2: ['first_name', 'last_name'],
  3: ['category'],
  4: ['channels'],
  5: ['experience'],
  6: ['store_name', 'country'],
  7: ['password', 'confirm_password', 'mpesa_phone'],
};

const STEPS = Object.keys(STEP_FIELDS).map(Number) as RegistrationStep[];

export function registrationHeading(
  step: RegistrationStep,
  email: string,
): { title: string; subtitle: string } {
  switch (step) {
    case 0:
      return { title: 'Start for free', subtitle: 'Enter your email to get started' };
    case 1:
      return { title: 'Verify your\nemail', subtitle: codeSentTo(email) };
    case 2:
      return { title: 'Tell us about\nyourself', subtitle: "We'll personalize your experience" };
    case 3:
      return { title: 'What will you\nbe selling?', subtitle: 'Select a category for your store' };
    case 4:
      return { title: 'Where do you\nwant to sell?', subtitle: 'Select all that apply' };
    case 5:
      return { title: 'What describes\nyou best?', subtitle: 'This helps us tailor your setup' };
    case 6:
      return { title: 'Name your\nstore', subtitle: 'You can always change this later' };
    case 7:
      return { title: 'Secure your\naccount', subtitle: 'Create a strong password' };
  }
}

function errorsOf(fields: readonly RegistrationField[], form: RegistrationForm) {
  const errors: RegistrationErrors = {};
  for (const field of fields) {
    const message = registrationFieldError(field, form);
    if (message !== null) errors[field] = message;
  }
  return errors;
}

/** The messages of one step's fields; empty when the step may be left forwards. */
export function stepErrors(step: RegistrationStep, form: RegistrationForm): RegistrationErrors {
  return errorsOf(STEP_FIELDS[step], form);
}

/** Every field checked again, as before the account is created. */
export function registrationErrors(form: RegistrationForm): RegistrationErrors {
  return errorsOf(
    STEPS.flatMap((step) => STEP_FIELDS[step]),
    form,
  );
}

/** The earliest step holding a field with a message, or null when there is none. */
export function firstStepWithError(errors: RegistrationErrors): RegistrationStep | null {
  return STEPS.find((step) => STEP_FIELDS[step].some((field) => field in errors)) ?? null;
}

/**
 * Whether "Continue" is enabled: the choice steps wait for a choice; the other steps
 * accept the press and then show what is missing.
 */
export function canContinue(step: RegistrationStep, form: RegistrationForm): boolean {
  return step === 3 || step === 4 || step === 5
    ? Object.keys(stepErrors(step, form)).length === 0
    : true;
}

/** The text of a step's button: the last one creates the account rather than going on. */
export function submitLabel(step: RegistrationStep): string {
  if (step === 0) return 'Continue with email';
  return step === LAST_REGISTRATION_STEP ? 'Create account' : 'Continue';
}

/** Back: one step, or out of the wizard from the first. */
export function previousStep(step: RegistrationStep): RegistrationStep | null {
  return step === 0 ? null : ((step - 1) as RegistrationStep);
}

export function nextStep(step: RegistrationStep): RegistrationStep | null {
  return step === LAST_REGISTRATION_STEP ? null : ((step + 1) as RegistrationStep);
}

/** Adds or removes a channel, keeping the list in the order the choices are shown. */
export function toggleChannel(channels: readonly string[], value: string): string[] {
  const chosen = new Set(channels);
  if (chosen.has(value)) chosen.delete(value);
  else chosen.add(value);
  return CHANNELS.map((channel) => channel.value).filter((channel) => chosen.has(channel));
}

/** The body of POST /auth/register. */
export function registerBody(form: RegistrationForm): Record<string, unknown> {
  return {
    first_name: form.first_name.trim(),
    last_name: form.last_name.trim(),
    email: form.email.trim(),
    password: form.password,
    store_name: form.store_name.trim(),
    country: form.country,
    category: form.category,
    sales_channels: [...form.channels],
    experience_level: form.experience,
  };
}
