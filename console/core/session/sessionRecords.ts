/** The seller and staff records of a session, checked wherever they are read. */
import { isRecord, parseJson, type JsonObject } from '../json';

/** The seller profile as GET /sellers/me returns it. */
export interface SellerProfile extends JsonObject {
  _id?: string;
  store_name?: string;
  first_name?: string;
  last_name?: string;
  email?: string;
  business_email?: string;
  avatar?: { url?: string };
  verified?: boolean;
}

export interface StaffMember extends JsonObject {
  first_name?: string;
  last_name?: string;
  email?: string;
  avatar?: { url?: string };
  /** Permission keys such as `manage_orders`; only texts are kept. */
  permissions: string[];
}

/** What /auth/login, /auth/register and /invites/{token}/accept answer. */
export interface SignInResult {
  token: string;
  seller: SellerProfile;
  staff?: StaffMember | null;
}

export function parseSeller(value: unknown): SellerProfile | null {
  return isRecord(value) ? value : null;
}

export function parseStaff(value: unknown): StaffMember | null {
  if (!isRecord(value)) return null;
  const permissions = Array.isArray(value.permissions)
    ? value.permissions.filter((key): key is string => typeof key === 'string')
    : [];
  return { ...value, permissions };
}

export function parseStoredSeller(text: string): SellerProfile | null {
  return parseSeller(parseJson(text));
}

export function parseStoredStaff(text: string): StaffMember | null {
  return parseStaff(parseJson(text));
}

/**
 * A sign-in answer: a token with text in it and a seller record, else null. A staff
 * member that is present but not a record still makes a staff session, with no
 * permissions, so a malformed answer never signs a staff member in as the owner.
 */
export function parseSignInResult(value: unknown): SignInResult | null {
  if (!isRecord(value)) return null;
  const { token, seller, staff } = value;
  if (typeof token !== 'string' || token === '') return null;
  const checkedSeller = parseSeller(seller);
  if (checkedSeller === null) return null;
  if (staff === null || staff === undefined) return { token, seller: checkedSeller, staff: null };
  return { token, seller: checkedSeller, staff: parseStaff(staff) ?? { permissions: [] } };
}
