/**
 * The phone number at the payment sheet: typed by the cashier, or tapped by the customer
 * on the kiosk's on-screen pad. The pad keeps digits only, at most ten (0712 345 678),
 * and shows them grouped 4-3-3 as they are entered.
 */
import { parseKenyanPhone } from '../../../ui/format/phone';

export const PAD_MAX_DIGITS = 10;
/** What the pad shows before the first digit. */
export const PAD_PLACEHOLDER = '07XX XXX XXX';
/** A prompt can go out once the number holds this many digits (712 345 678 at least). */
export const MIN_PROMPT_DIGITS = 9;

/** `key` appended when it is a digit and the pad has room; anything else changes nothing. */
export function padPress(digits: string, key: string): string {
  if (!/^\d$/.test(key) || digits.length >= PAD_MAX_DIGITS) return digits;
  return digits + key;
}

export function padErase(digits: string): string {
  return digits.slice(0, -1);
}

/** "0712 345 678", "0712 3", or the placeholder when nothing is entered yet. */
export function padDisplay(digits: string): string {
  if (digits === '') return PAD_PLACEHOLDER;
  return [digits.slice(0, 4), digits.slice(4, 7), digits.slice(7)]
    .filter((group) => group !== '')
    .join(' ');
}

export function digitCount(phone: string): number {
  return phone.replace(/\D/g, '').length;
}

/** Whether the phone holds enough digits for the Send prompt button. */
export function phoneReadyForPrompt(phone: string): boolean {
  return digitCount(phone) >= MIN_PROMPT_DIGITS;
}

/**
 * A customer's stored phone as pad digits: a Kenyan mobile number in its ten-digit
 * national form (+254712345678 gives 0712345678); any other text as its first ten digits.
 */
export function padDigitsOf(phone: string): string {
  const parsed = parseKenyanPhone(phone);
  const digits = parsed.ok ? parsed.national : phone;
  return digits.replace(/\D/g, '').slice(0, PAD_MAX_DIGITS);
}
