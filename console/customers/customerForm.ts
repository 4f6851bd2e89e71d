/** The new-customer form and the contact edit: their checks and the bodies they send. */
import { checkKraPin } from './customerRecord';

export interface NewCustomerForm {
  firstName: string;
  lastName: string;
  locale: string;
  email: string;
  phone: string;
  emailMarketing: boolean;
  smsMarketing: boolean;
  addressLine1: string;
  addressLine2: string;
  city: string;
  state: string;
  postalCode: string;
  country: string;
  /** Off marks the customer tax-exempt. */
  collectTax: boolean;
  kraPin: string;
  tags: string;
  notes: string;
  sendInvite: boolean;
}

export const EMPTY_NEW_CUSTOMER: NewCustomerForm = {
  firstName: '',
  lastName: '',
  locale: 'en',
  email: '',
  phone: '',
  emailMarketing: false,
  smsMarketing: false,
  addressLine1: '',
  addressLine2: '',
  city: '',
  state: '',
  postalCode: '',
  country: 'Kenya',
  collectTax: true,
  kraPin: '',
  tags: '',
  notes: '',
  sendInvite: false,
};

export const EMAIL_REQUIRED = 'Email is required';

/** "vip, wholesale" → ["vip", "wholesale"]. */
export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

export type NewCustomerCheck =
  | { ok: true; body: Record<string, unknown> }
  | { ok: false; field: 'email' | 'kraPin'; error: string };

/** The body of `customerAPI.create`, or the first thing the seller must correct. */
export function newCustomerBody(form: NewCustomerForm): NewCustomerCheck {
  const email = form.email.trim().toLowerCase();
  if (email === '') return { ok: false, field: 'email', error: EMAIL_REQUIRED };
  const pin = checkKraPin(form.kraPin);
  if ('error' in pin) return { ok: false, field: 'kraPin', error: pin.error };

  const phone = form.phone.trim();
  const locale = form.locale.trim();
  const notes = form.notes.trim();
  const body: Record<string, unknown> = {
    first_name: form.firstName.trim(),
    last_name: form.lastName.trim(),
    email,
    ...(phone === '' ? {} : { phone }),
    ...(locale === '' ? {} : { locale }),
    marketing_opt_in: form.emailMarketing,
    marketing_consent: { email: form.emailMarketing, sms: form.smsMarketing },
    tax_exempt: !form.collectTax,
    ...(pin.pin === '' ? {} : { kra_pin: pin.pin }),
    ...(notes === '' ? {} : { notes }),
    customer_tags: splitTags(form.tags),
  };
  const line1 = form.addressLine1.trim();
  const line2 = form.addressLine2.trim();
  const city = form.city.trim();
  const country = form.country.trim();
  const postalCode = form.postalCode.trim();
  // The country starts as "Kenya", so an address goes with the customer unless cleared.
  if ([line1, city, country, postalCode].some((part) => part !== '')) {
    body.addresses = [
      {
        address_line_1: line1,
        ...(line2 === '' ? {} : { address_line_2: line2 }),
        city,
        state: form.state.trim(),
        postal_code: postalCode,
        country,
        is_default: true,
      },
    ];
  }
  return { ok: true, body };
}

export interface ContactDraft {
  firstName: string;
  lastName: string;
  phone: string;
  kraPin: string;
}

/** The contact card's patch, or the PIN message. */
export function contactPatch(
  draft: ContactDraft,
): { ok: true; patch: Record<string, string> } | { ok: false; error: string } {
  const pin = checkKraPin(draft.kraPin);
  if ('error' in pin) return { ok: false, error: pin.error };
  return {
    ok: true,
    patch: {
      first_name: draft.firstName.trim(),
      last_name: draft.lastName.trim(),
      phone: draft.phone.trim(),
      kra_pin: pin.pin,
    },
  };
}

/** The PIN field as typed: capitals, at most eleven characters. */
export function typedKraPin(text: string): string {
  return text.toUpperCase().slice(0, 11);
}

/** The tag list after adding one: unchanged (null) when it is empty or already there. */
export function withTag(tags: readonly string[], typed: string): string[] | null {
  const tag = typed.trim();
  if (tag === '' || tags.includes(tag)) return null;
  return [...tags, tag];
}
