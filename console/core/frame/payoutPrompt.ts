/** When the frame asks a seller to set up M-Pesa payouts. */
import { isRecord, parseJson } from '../json';
import type { SellerProfile } from '../session/sessionRecords';

export const PAYOUT_SETTINGS_PATH = '/settings/payments/payout';

/**
 * Whether the payout method screen exists. The prompt only asks for what that screen
 * sets up, so it stays away while the route is a placeholder; the screen flips this
 * when it takes the route over.
 */
export const PAYOUT_SCREEN_READY = false;

/** Sellers who answered "Later" on this device: a JSON list of seller `_id`s. */
export const PAYOUT_PROMPT_LATER_KEY = 'payout_prompt_later';

/** What the payout settings say; "unknown" until they are read, or when they cannot be. */
export type PayoutMethodState = 'unknown' | 'none' | 'set';

export interface PayoutPromptInput {
  seller: SellerProfile | null;
  /** Whether this session may set payouts up at all (the owner always may). */
  canManagePayouts: boolean;
  pathname: string;
  /** The stored text under `PAYOUT_PROMPT_LATER_KEY`. */
  laterText: string | null;
  /** Whether the payout screen the prompt leads to exists. */
  destinationReady: boolean;
}

export function laterSellers(text: string | null): string[] {
  const value = text === null ? null : parseJson(text);
  return Array.isArray(value) ? value.filter((id): id is string => typeof id === 'string') : [];
}

/** The stored text once `sellerId` has answered "Later" too. */
export function withLater(text: string | null, sellerId: string): string {
  const sellers = laterSellers(text);
  return JSON.stringify(sellers.includes(sellerId) ? sellers : [...sellers, sellerId]);
}

function filled(value: unknown): boolean {
  return typeof value === 'string' && value.trim() !== '';
}

/**
 * Whether a payout settings answer names a destination: an M-Pesa number, or a bank
 * account number. Anything else is "none", as the payments screen shows it.
 */
export function payoutMethodOf(settings: unknown): Exclude<PayoutMethodState, 'unknown'> {
  if (!isRecord(settings)) return 'none';
  if (settings.payout_method === 'mpesa' && filled(settings.mpesa_phone)) return 'set';
  const bank = settings.bank_details;
  if (settings.payout_method === 'bank_transfer' && isRecord(bank) && filled(bank.account_number)) {
    return 'set';
  }
  return 'none';
}

/**
 * Whether the prompt could show, before the payout settings are read. Only then are they
 * asked for, so a seller who put it off costs the backend nothing.
 */
export function mayAskForPayouts({
  seller,
  canManagePayouts,
  pathname,
  laterText,
  destinationReady,
}: PayoutPromptInput): boolean {
  if (!destinationReady || seller === null || !canManagePayouts) return false;
  if (pathname.replace(/\/+$/, '') === PAYOUT_SETTINGS_PATH) return false;
  return !laterSellers(laterText).includes(seller._id ?? '');
}

export function shouldShowPayoutPrompt(
  input: PayoutPromptInput & { payoutMethod: PayoutMethodState },
): boolean {
  return mayAskForPayouts(input) && input.payoutMethod === 'none';
}
