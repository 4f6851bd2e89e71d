/** How the frame names the store and the person signed in to it. */
import { storeAddress as sharedStoreAddress } from '../storeAddress';
import type { SellerProfile, StaffMember } from '../session/sessionRecords';

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The store's name, else the seller's first name followed by "'s Store". */
export function storeDisplayName(seller: SellerProfile | null): string {
  const name = text(seller?.store_name);
  if (name !== '') return name;
  const first = text(seller?.first_name);
  return first === '' ? '' : `${first}'s Store`;
}

/** The first letter of the store name, upper-cased, for an avatar without a picture. */
export function initialOf(name: string): string {
  return name.trim().charAt(0).toUpperCase();
}

/** Who is at the keyboard: the staff member in a staff session, else the seller. */
export function signedInPerson(
  seller: SellerProfile | null,
  staff: StaffMember | null,
): SellerProfile | StaffMember | null {
  return staff ?? seller;
}

export function fullName(person: SellerProfile | StaffMember | null): string {
  return [text(person?.first_name), text(person?.last_name)]
    .filter((part) => part !== '')
    .join(' ');
}

export function avatarUrl(person: SellerProfile | StaffMember | null): string | null {
  const url = text(person?.avatar?.url);
  return url === '' ? null : url;
}

/** The e-mail the account tab shows: the staff member's, else the business or login one. */
export function accountEmail(seller: SellerProfile | null, staff: StaffMember | null): string {
  if (staff !== null) return text(staff.email);
  return text(seller?.business_email) || text(seller?.email);
}

/**
 * The store's address: its primary active custom domain, else an active one, else its
 * slug under the platform's storefront domain, else the business or account e-mail.
 */
export function storeAddress(seller: SellerProfile | null): string {
  return sharedStoreAddress(seller) || text(seller?.business_email) || text(seller?.email);
}
