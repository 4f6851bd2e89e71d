/** When the frame asks a seller to set up M-Pesa payouts. */
import type { SellerProfile } from '../session/sessionRecords';

export const PAYOUT_SETTINGS_PATH = '/settings/payments/payout';

export interface PayoutPromptInput {
  seller: SellerProfile | null;
  /** Whether this session may set payouts up at all (the owner always may). */
  canManagePayouts: boolean;
  pathname: string;
  /** The seller `_id` the prompt was last dismissed for. */
  dismissedFor: string | null;
}

function hasPayoutPhone(seller: SellerProfile): boolean {
  const phone = seller.mpesa_phone;
  return typeof phone === 'string' && phone.trim() !== '';
}

export function shouldShowPayoutPrompt({
  seller,
  canManagePayouts,
  pathname,
  dismissedFor,
}: PayoutPromptInput): boolean {
  if (seller === null || !canManagePayouts || hasPayoutPhone(seller)) return false;
  if (pathname.replace(/\/+$/, '') === PAYOUT_SETTINGS_PATH) return false;
  return dismissedFor === null || dismissedFor !== (seller._id ?? '');
}
