/**
 * What the buyer pays by each tender at the payment sheet, in whole cents. The cart only
 * previews fees; here the card fee follows the seller's own card rate and applies only
 * when card payments are set up.
 */
import type { CartLine } from '../cart';
import { cardFeeFor, cartTotals, mpesaFeeFor, type CartDiscount } from '../cartTotals';

/** The card rate when the seller's `transaction_fee_rates` has no `card` entry. */
export const DEFAULT_CARD_RATE = 0.029;

export interface SellerTenderSettings {
  passFeesToBuyer: boolean;
  /** True when card payments are set up. */
  splitPayments: boolean;
  /** A fraction, e.g. 0.029. */
  cardRate: number;
}

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

/** The seller record's fee settings; absent `pass_fees_to_buyer` means true. */
export function sellerTenderSettings(seller: unknown): SellerTenderSettings {
  const fields = record(seller);
  const card = record(fields.transaction_fee_rates).card;
  return {
    passFeesToBuyer: fields.pass_fees_to_buyer !== false,
    splitPayments: fields.split_payments === true,
    cardRate:
      typeof card === 'number' && Number.isFinite(card) && card >= 0 ? card : DEFAULT_CARD_RATE,
  };
}

export interface TenderAmounts {
  subtotalCents: number;
  discountCents: number;
  /** Subtotal less discount: what cash and a hand-recorded M-Pesa sale take. */
  netCents: number;
  mpesaFeeCents: number;
  mpesaTotalCents: number;
  cardFeeCents: number;
  cardTotalCents: number;
  cardRate: number;
}

export function tenderAmounts(
  lines: readonly CartLine[],
  discount: CartDiscount | null,
  settings: SellerTenderSettings,
): TenderAmounts {
  const { subtotalCents, discountCents, totalCents: netCents } = cartTotals(lines, discount);
  const mpesaFeeCents = mpesaFeeFor(netCents, settings.passFeesToBuyer);
  const cardFeeCents = settings.splitPayments
    ? cardFeeFor(netCents, settings.passFeesToBuyer, settings.cardRate)
    : 0;
  return {
    subtotalCents,
    discountCents,
    netCents,
    mpesaFeeCents,
    mpesaTotalCents: netCents + mpesaFeeCents,
    cardFeeCents,
    cardTotalCents: netCents + cardFeeCents,
    cardRate: settings.cardRate,
  };
}
