/** The home screen's greeting line. */
import type { SellerProfile, StaffMember } from '../session/sessionRecords';

export function greetingFor(hour: number): string {
  if (hour < 12) return 'Good morning';
  if (hour < 18) return 'Good afternoon';
  return 'Good evening';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The wide layout: "Good morning, Amina", with the staff member's name in a staff session. */
export function wideGreeting(
  hour: number,
  seller: SellerProfile | null,
  staff: StaffMember | null,
): string {
  const person = staff ?? seller;
  const name = text(person?.first_name);
  return `${greetingFor(hour)}, ${name === '' ? 'there' : name}`;
}

/** The narrow layout's second line: the seller's first and last name, else "Welcome". */
export function narrowName(seller: SellerProfile | null): string {
  const name = [text(seller?.first_name), text(seller?.last_name)]
    .filter((part) => part !== '')
    .join(' ');
  return name === '' ? 'Welcome' : name;
}

/** "Tuesday, March 4". */
export function todayLabel(date: Date): string {
  return date.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric' });
}
