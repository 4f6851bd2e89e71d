/** The picker's "New customer" form: filled from the search text, checked before saving. */
import { checkKraPin } from '../../customers/customerRecord';

export interface NewSaleCustomerForm {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  kra_pin: string;
}

export const EMPTY_NEW_CUSTOMER: NewSaleCustomerForm = {
  first_name: '',
  last_name: '',
  email: '',
  phone: '',
  kra_pin: '',
};

const PHONE_LIKE = /^[+\d][\d\s()-]{6,}$/;

/** Search text goes where it fits: an e-mail, a phone number, or a first and last name. */
export function prefillFromSearch(search: string): NewSaleCustomerForm {
  const text = search.trim();
  if (text.includes('@')) return { ...EMPTY_NEW_CUSTOMER, email: text };
  if (PHONE_LIKE.test(text)) return { ...EMPTY_NEW_CUSTOMER, phone: text };
  const [first = '', ...rest] = text.split(/\s+/).filter((part) => part !== '');
  return { ...EMPTY_NEW_CUSTOMER, first_name: first, last_name: rest.join(' ') };
}

export type NewCustomerCheck =
  { ok: true; body: Record<string, string> } | { ok: false; error: string };

/** The first problem with the form, in the order the cashier reads it, or the record to send. */
export function checkNewSaleCustomer(form: NewSaleCustomerForm): NewCustomerCheck {
  const firstName = form.first_name.trim();
  const email = form.email.trim().toLowerCase();
  const checkedPin = checkKraPin(form.kra_pin);
  if (firstName === '') return { ok: false, error: 'First name is required' };
  if (email === '' || !email.includes('@'))
    return { ok: false, error: 'A valid email is required' };
  if ('error' in checkedPin) return { ok: false, error: checkedPin.error };
  const { pin } = checkedPin;
  return {
    ok: true,
    body: {
      first_name: firstName,
      last_name: form.last_name.trim(),
      email,
      phone: form.phone.trim(),
      ...(pin !== '' ? { kra_pin: pin } : {}),
    },
  };
}
