/**
 * Kenyan mobile numbers. People type them as 0712 345 678, 0110 123 456, +254 712 345 678
 * or 254712345678; all of them mean the same subscriber, stored as +254712345678.
 */

export type PhoneParseResult =
  | { ok: true; e164: string; national: string; international: string }
  | { ok: false; error: 'empty' | 'invalid' };

/** Nine digits after the country code, starting 7 (07xx) or 1 (01xx). */
const SUBSCRIBER = /^[17]\d{8}$/;

/** Reads a Kenyan mobile number; blanks and hyphens between digits are ignored. */
export function parseKenyanPhone(text: string): PhoneParseResult {
  const compact = text.replace(/[\s-]/g, '');
  if (compact === '') return { ok: false, error: 'empty' };

  let subscriber: string;
  if (compact.startsWith('+254')) subscriber = compact.slice(4);
  else if (compact.startsWith('254') && compact.length >= 12) subscriber = compact.slice(3);
  else if (compact.startsWith('0')) subscriber = compact.slice(1);
  else return { ok: false, error: 'invalid' };

  // "+254 0712 ..." is a common slip: the trunk zero has no place after the country code.
  if (subscriber.length === 10 && subscriber.startsWith('0') && compact !== `0${subscriber}`) {
    subscriber = subscriber.slice(1);
  }
  if (!SUBSCRIBER.test(subscriber)) return { ok: false, error: 'invalid' };

  const groups = `${subscriber.slice(0, 3)} ${subscriber.slice(3, 6)} ${subscriber.slice(6)}`;
  return {
    ok: true,
    e164: `+254${subscriber}`,
    national: `0${groups}`,
    international: `+254 ${groups}`,
  };
}

/** The number in E.164 form, or null when it is not a Kenyan mobile number. */
export function normalizeKenyanPhone(text: string): string | null {
  const result = parseKenyanPhone(text);
  return result.ok ? result.e164 : null;
}

/** Filters keystrokes: digits, blanks, hyphens and a leading plus. */
export function sanitizePhoneInput(text: string): string {
  const leadingPlus = text.trimStart().startsWith('+');
  const kept = text.replace(/[^\d\s-]/g, '').slice(0, 20);
  return leadingPlus ? `+${kept.trimStart()}` : kept;
}
